#include <gtest/gtest.h>

#include <string>

#include "tests/translator/translator_fixture.h"

namespace {

struct MatchCase {
  const char* rule;
  const char* item;
  int pos;
  bool matches;
};

void expectMatches(const MatchCase* cases, size_t count, bool (*match)(const PronunciationRule&, int)) {
  for (size_t i = 0; i < count; ++i) {
    const MatchCase& c = cases[i];
    PronunciationRule rule = parseRuleLine(shortText(c.rule));
    setItem(c.item);
    EXPECT_EQ(match(rule, c.pos), c.matches) << c.rule << " on " << c.item << " at " << c.pos;
  }
}

TEST(MatchTarget, ComparesWithTheUpperCasedItemWithinItsEnd) {
  const MatchCase cases[] = {
      {"(CH)=x", "cha", 1, true}, {"(CH)=x", "cah", 1, false},
      {"(CH)=x", "ac", 2, false}, {"(ch)=x", "cha", 1, false},  // a lower-case target never matches
      {"(E')=x", "e'", 1, true},  {"(A)=x", "bA", 2, true},     // stressed letters match too
  };
  expectMatches(cases, std::size(cases), matchTarget);
}

TEST(MatchLeftContext, EachSymbol) {
  const MatchCase cases[] = {
      {"%(A)=x", "ab", 1, true},     {"%(A)=x", "ba", 2, false},    {"#(S)=x", "aes", 3, true},
      {"%#(S)=x", "aes", 3, true},  // # takes the whole run
      {"B#(S)=x", "ba'es", 5, true}, {"B#(S)=x", "bxes", 4, false}, {"#(S)=x", "bs", 2, false},
      {"#(A)=x", "a", 1, false},                                   // fails outside
      {"](S)=x", "os", 2, true},     {"%](S)=x", "a's", 3, true},  // an accent after a or o: two back
      {"](S)=x", "es", 2, false},    {"](S)=x", "s", 1, false},     {"_(S)=x", "s", 1, true},
      {"%_(S)=x", "s", 1, true},  // at the start, without moving
      {"_(S)=x", "es", 2, true},     {"%_(S)=x", "e^s", 3, true},   {"_(S)=x", "bs", 2, false},
      {"_(S)=x", "b's", 3, false},   {"|(S)=x", "ns", 2, true},     {"|(S)=x", "rs", 2, true},
      {"|(S)=x", "ss", 2, true},     {"|(S)=x", "ts", 2, false},    {"|(S)=x", "s", 1, false},
      {"NH(A)=x", "nha", 3, true},   {"HN(A)=x", "nha", 3, false},  {"N(A)=x", "a", 1, false},
      {"[(A)=x", "ba", 2, false},    {"+(A)=x", "ea", 2, false},  // right-side symbols are literal here
      {"A(B)=x", "Ab", 2, true},     {"(A)=x", "", 1, true},      // empty context always holds
  };
  expectMatches(cases, std::size(cases), matchLeftContext);
}

TEST(MatchRightContext, EachSymbol) {
  const MatchCase cases[] = {
      {"(A)%=x", "ba", 2, true},  {"(A)%=x", "ab", 1, false},   {"(BA)%=x", "ba", 1, true},
      {"(S)#=x", "sae", 1, true}, {"(S)#%=x", "sa'e", 1, true}, {"(S)#B=x", "saeb", 1, true},
      {"(S)#=x", "sb", 1, false}, {"(S)#=x", "s", 1, false},    {"(A)[=x", "a", 1, true},
      {"(A)[=x", "ab", 1, true},  {"(A)[B=x", "ab", 1, true},  // [ stays
      {"(A)[=x", "ah", 1, false}, {"(A)[=x", "ae", 1, false},   {"(A)*=x", "ab", 1, true},
      {"(A)*B=x", "ab", 1, true}, {"(A)*=x", "ar", 1, false},   {"(A)*=x", "al", 1, false},
      {"(A)*=x", "a", 1, false},  {"(A)*=x", "ae", 1, false},   {"(C)+%=x", "ce'", 1, true},
      {"(C)+%=x", "ci", 1, true}, {"(C)+A=x", "cea", 1, true},  {"(C)+%=x", "cio", 1, false},
      {"(C)+=x", "ca", 1, false}, {"(C)+=x", "c", 1, false},    {"(A)\\%=x", "as", 1, true},
      {"(A)\\%=x", "a", 1, true}, {"(A)\\%=x", "ab", 1, false}, {"(A)&%=x", "al", 1, true},
      {"(A)&%=x", "az", 1, true}, {"(A)&=x", "am", 1, true},    {"(A)&=x", "ab", 1, false},
      {"(A)&=x", "a", 1, false},  {"(A)B=x", "ab", 1, true},    {"(A)B=x", "a", 1, false},
      {"(A)]=x", "ab", 1, false},
  };
  expectMatches(cases, std::size(cases), matchRightContext);
}

TEST(TextToPhonetic, TranscribesWithSmallRuleSets) {
  struct Case {
    std::initializer_list<const char*> rules;
    std::initializer_list<const char*> exceptions;
    const char* text;
    std::string transcription;
  } cases[] = {
      {{}, {}, "", ""},
      {{}, {}, "   ", ""},
      {{}, {}, "ab", "[ /_A/ /_B]"},
      {{"(A)=a", "(B)=b"}, {}, "ab", "[a/b]"},
      {{"(A)=a", "(B)=b"}, {}, "ab ab", "[a/b][a/b]"},
      {{"(B)=b"}, {}, "bcd, x", "[ /_b][ /_c][ /_d][ /_,][ /_x]"},  // no vowels: spelled
      {{}, {}, "\t", std::string("[ /_\x01]")},
      {{}, {}, "1", "[ /_1]"},  // a digit goes through the rules, not the speller
      {{"(1)=u~"}, {}, "12", "[u~][ /_2]"},
      {{"(A)=a"}, {}, "casa", "[ /_C/A/ /_S/a]"},  // the stressed a carries its mark over
      {{"(A)=ka^"}, {}, "casa", "[ /_C/kA^/ /_S/ka^]"},
      {{"(A)=x"}, {}, "casa", "[ /_C/x/ /_S/x]"},  // a piece without vowels stays as it is
      {{"(CH)=x", "(A)=a"}, {}, "cha", "[x/a]"},
      {{"(C)=k", "(CH)=x", "(A)=a"}, {}, "cha", "[k/ /_H/a]"},  // the first rule wins, not the longest
      {{"(A)%=o", "(B)=b", "(A)=a"}, {}, "aba", "[A/b/o]"},
      {{"(C)+%=s"}, {}, "c\xE9", "[s/ /_E/ /_']"},
      {{"(A)=a"}, {}, "\xE3", "[a/ /_~]"},  // an unconsumed tilde gets the default piece
      {{"(A~)=a~"}, {}, "\xE3", "[a~]"},
      {{"(')=x"}, {}, "\xE9", "[ /_E/x]"},
      {{}, {"ola="}, "ola ab", "[ /_A/ /_B]"},  // an empty value removes the item
      {{"(E^)=e^", "(O)=o", "(V)=v", "(S)=s"}, {"voce^=vosE^"}, "voc\xEA", "[v/o/s/E^]"},
      {{"(A)=a"}, {"ab=x", "ab=y"}, "ab", "[ /_x]"},  // the first equal key; its value is spelled
      {{}, {"bcd=ab|note"}, "bcd", "[ /_A/ /_B]"},    // the value is not spelled though the key would be
  };
  for (const Case& c : cases) {
    loadRules(writeTempFile(crlfLines(c.rules)));
    loadExceptions(writeTempFile(crlfLines(c.exceptions)));
    EXPECT_EQ(transcribe(c.text), c.transcription) << c.text;
  }
}

TEST(TextToPhonetic, LosesWhatDoesNotFitIn255Characters) {
  loadRuleLines({"(A)=a", "(B)=b"});
  std::string text, expected;
  for (int i = 0; i < 40; ++i) {
    text += "aab ";
    expected += "[A/a/b]";
  }
  std::string got = transcribe(text.c_str());
  ASSERT_EQ(got.size(), 255u);  // and the last item lost its closing bracket
  EXPECT_EQ(got, expected.substr(0, 255));
}

TEST(TextToPhonetic, EmptiesTheTranscriptionFirst) {
  loadRuleLines({"(A)=a"});
  ShortText out = shortText("old");
  textToPhonetic(shortText("a"), out);
  EXPECT_EQ(str(out), "[a]");
}

}  // namespace
