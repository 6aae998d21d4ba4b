/*
 * Checks how lines of the two data files become tables in memory: parseRuleLine splits one rule
 * line, loadRules chains the rules by the first character of their target, and loadExceptions
 * fills a numbered list of keys and values. These tables are global and outlive a test, so each
 * test loads its own small file before it looks at them. A failed loadRules empties the exceptions
 * as well as the rules.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/translator/translator_fixture.h"

namespace {

// Rule fields have their own types with smaller limits than ShortText, so str() does not serve
// here: the cases below show five characters kept for contexts and targets and eleven for
// replacements.
std::string field(const RuleField& f) { return std::string(f.chars, f.length); }
std::string field(const RuleReplacement& f) { return std::string(f.chars, f.length); }

// The targets and replacements of the list of c, in order.
std::vector<std::string> listOf(char c) {
  std::vector<std::string> out;
  // The cast keeps a character above 127 from becoming a negative index where char is signed.
  for (const PronunciationRule* r = ruleList(static_cast<uint8_t>(c)); r != nullptr; r = r->next) {
    out.push_back(field(r->target) + "=" + field(r->replacement));
  }
  return out;
}

// A field that is too long loses its tail, but the split goes on at the real delimiter:
// "1234567(A)=a" drops "67" and still finds the target A. The target ends at the first ")", the
// right context at the first "=", and the replacement at "|".
TEST(ParseRuleLine, SplitsFieldsAtTheirDelimitersAndKeepsTheirLimits) {
  struct Case {
    const char* line;
    const char* left;
    const char* target;
    const char* right;
    const char* replacement;
  } cases[] = {
      {"(A)=a", "", "A", "", "a"},
      {"#(E)S%=i", "#", "E", "S%", "i"},
      {"1234567(A)=a", "12345", "A", "", "a"},  // the left context keeps its first five
      {"(ABCDEFG", "", "ABCDE", "", ""},        // no ")": the rest is empty
      {"(A)B=abcdefghijklmn|x", "", "A", "B", "abcdefghijk"},
      {"(A)=a|comment=(x)", "", "A", "", "a"},
      {"(A)x=y=z", "", "A", "x", "y=z"},  // "=" may stand in a replacement
      {"(A))=b", "", "A", ")", "b"},      // ")" may stand in a right context
      {"((A)=a", "", "(A", "", "a"},      // "(" may stand in a target
      {"abc", "abc", "", "", ""},
      {"", "", "", "", ""},
      {"(A)", "", "A", "", ""},
      {"(A)=", "", "A", "", ""},
  };
  for (const Case& c : cases) {
    PronunciationRule rule = parseRuleLine(shortText(c.line));
    EXPECT_EQ(field(rule.leftContext), c.left) << c.line;
    EXPECT_EQ(field(rule.target), c.target) << c.line;
    EXPECT_EQ(field(rule.rightContext), c.right) << c.line;
    EXPECT_EQ(field(rule.replacement), c.replacement) << c.line;
    // A parsed rule stands alone; it gets its successor only when loadRules puts it in a list.
    EXPECT_EQ(rule.next, nullptr);
  }
}

// Kept outside the test because the reporter is a plain function and has no other place to collect
// into.
std::vector<std::string> reported;
void collectReport(int lineNumber, const ShortText& line, const char*) {
  reported.push_back(std::to_string(lineNumber) + ":" + str(line));
}

// Order matters since the first rule that matches wins. "%(A)=a" is filed under A, its target's
// first character, not under "%". Line numbers start at 1 and count the empty line, which is
// reported too.
TEST(LoadRules, KeepsFileOrderPerFirstCharacterAndLeavesOutUnindexableLines) {
  reported.clear();
  setRuleLineReporter(collectReport);
  ASSERT_TRUE(loadRules(writeTempFile(
      crlfLines({"(A)%=o", "(B)=b", "", "(a)=lower", "()=x", "no target", "(AB)=ab", "(\x7f)=del", "%(A)=a"}))));
  // Taken off again so that loads in later tests do not add to the list.
  setRuleLineReporter(nullptr);
  EXPECT_EQ(listOf('A'), (std::vector<std::string>{"A=o", "AB=ab", "A=a"}));
  EXPECT_EQ(listOf('B'), (std::vector<std::string>{"B=b"}));
  EXPECT_EQ(ruleList('a'), nullptr);  // no list outside 32..95
  EXPECT_EQ(reported, (std::vector<std::string>{"3:", "4:(a)=lower", "5:()=x", "6:no target", "8:(\x7f)=del"}));
}

TEST(LoadRules, ReadsLinesByCarriageReturnsOnly) {
  // A lone LF belongs to the line; a Ctrl-Z ends the file.
  ASSERT_TRUE(loadRules(writeTempFile("(A)=a\n(B)=b\r(C)=c\r\n\x1a(D)=d\r\n")));
  EXPECT_EQ(listOf('A'), (std::vector<std::string>{"A=a\n(B)=b"}));
  EXPECT_EQ(listOf('C'), (std::vector<std::string>{"C=c"}));
  EXPECT_EQ(ruleList('D'), nullptr);
}

TEST(LoadRules, MissingFileLeavesEverythingEmpty) {
  // Both tables are filled first; otherwise finding them empty after the failed load would prove
  // nothing.
  loadRuleLines({"(A)=a"});
  loadExceptionLines({"ab=c"});
  ASSERT_EQ(exceptionCount(), 1);
  EXPECT_FALSE(loadRules(shortText("Z:\\tmp\\verbia-no-such-dir\\regras.rgr")));
  EXPECT_EQ(ruleList('A'), nullptr);
  EXPECT_EQ(exceptionCount(), 0);
}

TEST(LoadRules, StopsQuietlyWhenLessThanTheReserveIsLeft) {
  // Room for three rules above the reserve: the fourth line is not stored, and the load still succeeds.
  setTranslatorHeapBudget(3 * static_cast<long>(sizeof(PronunciationRule)) + ruleReserveBytes - 1);
  bool loaded = loadRules(writeTempFile(crlfLines({"(A)=1", "(A)=2", "(A)=3", "(A)=4"})));
  // Reset before the checks, so the small budget does not carry over into later loads.
  setTranslatorHeapBudget(-1);
  EXPECT_TRUE(loaded);
  EXPECT_EQ(listOf('A'), (std::vector<std::string>{"A=1", "A=2", "A=3"}));
}

TEST(ReleaseRulesAndExceptions, FreesEverythingAndASecondCallDoesNothing) {
  loadRuleLines({"(A)=a", "(B)=b", "(A)=c"});
  loadExceptionLines({"ab=c", "cd=e"});
  releaseRulesAndExceptions();
  releaseRulesAndExceptions();
  EXPECT_EQ(ruleList('A'), nullptr);
  EXPECT_EQ(ruleList('B'), nullptr);
  EXPECT_EQ(exceptionCount(), 0);
  loadRuleLines({"(B)=x"});  // and loading again after a release works as the first time
  EXPECT_EQ(listOf('B'), (std::vector<std::string>{"B=x"}));
}

// The guard's "|" ends up in the key of a line without "=", so "abc" becomes "abc|" and stays
// distinct from the key of "abc=xyz". With 254 k's the "|" is character 255 and fills the line. In
// the long line with "=", 255 less the 10 of the key and the "=" leaves 244 for the value.
TEST(LoadExceptions, SplitsKeyAndValueAfterAppendingTheGuard) {
  std::string longNoEquals(254, 'k');
  std::string longWithEquals = std::string(10, 'k') + "=" + std::string(250, 'v');  // 261: cut to 255
  ASSERT_TRUE(loadExceptions(writeTempFile(
      crlfLines({"abc", "abc=xyz|comment", "", "a=b=c", "=v", "k=", longNoEquals.c_str(), longWithEquals.c_str()}))));
  struct Entry {
    std::string key, value;
  } expected[] = {
      {"abc|", ""},
      {"abc", "xyz"},
      {"a", "b=c"},
      {"", "v"},
      {"k", ""},
      {longNoEquals + "|", ""},                       // only "|" of the guard fits
      {std::string(10, 'k'), std::string(244, 'v')},  // the value runs to the end of the cut line
  };
  // Eight lines give seven entries, as the empty one is skipped.
  ASSERT_EQ(exceptionCount(), 7);
  // Entries are numbered from 1, the expected array from 0.
  for (int n = 1; n <= 7; ++n) {
    EXPECT_EQ(str(exceptionText(exceptionEntry(n).key)), expected[n - 1].key) << n;
    EXPECT_EQ(str(exceptionText(exceptionEntry(n).value)), expected[n - 1].value) << n;
  }
}

// 71 empty lines stand before k500. If they took up entries, the 500th would hold an earlier key.
TEST(LoadExceptions, ReadsAtMost500EntriesAndEmptyLinesDoNotCount) {
  std::string file;
  for (int n = 1; n <= 510; ++n) {
    file.append("k").append(std::to_string(n)).append("=v\r\n");
    if (n % 7 == 0) file += "\r\n";
  }
  ASSERT_TRUE(loadExceptions(writeTempFile(file)));
  ASSERT_EQ(exceptionCount(), exceptionLimit);
  EXPECT_EQ(str(exceptionText(exceptionEntry(500).key)), "k500");
}

TEST(LoadExceptions, MissingFileGivesFalseAndNoEntries) {
  // Loaded first to show that a failed load also drops the entries that were there.
  loadExceptionLines({"ab=c"});
  EXPECT_FALSE(loadExceptions(shortText("Z:\\tmp\\verbia-no-such-dir\\portug.exc")));
  EXPECT_EQ(exceptionCount(), 0);
}

}  // namespace
