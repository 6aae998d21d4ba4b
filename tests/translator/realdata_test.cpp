// The real rules and exceptions of data/, end to end: common words and the transcriptions the voice
// expects of them. Each row stands for a spelling the rules must get right (the comment says which).
#include <gtest/gtest.h>

#include <string>

#include "tests/translator/translator_fixture.h"

namespace {

// A file of the source tree as the platform names it: drive Z: is the host's root.
ShortText sourceFile(const char* relative) {
  std::string dos = std::string("Z:") + VERBIA_SOURCE_DIR + "/" + relative;
  for (char& c : dos) {
    if (c == '/') c = '\\';
  }
  return shortText(dos.c_str());
}

class RealData : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(loadRules(sourceFile("data/regras.rgr")));
    ASSERT_TRUE(loadExceptions(sourceFile("data/portug.exc")));
  }
  void TearDown() override { releaseRulesAndExceptions(); }
};

struct WordCase {
  const char* text;  // Windows Latin-1
  const char* transcription;
};

TEST_F(RealData, CommonWords) {
  // clang-format off
  const WordCase cases[] = {
      {"casa", "[ k/A/ z/a^]"},               // s between vowels, unstressed final a
      {"janela", "[ j/a^/ n/E/ l/a^]"},       // open stressed e
      {"medo", "[ m/E^/ d/u]"},               // closed stressed e, final o as u
      {"bola", "[ b/O/ l/a^]"},               // open stressed o
      {"noite", "[ n/O^/y/ tch/i]"},          // t before final e, diphthong
      {"tarde", "[ t/A/r/ dj/i]"},            // d before final e, coda r
      {"cidade", "[ s/i/ d/A/ dj/i]"},        // c before i
      {"sol", "[ s/O/w]"},                    // coda l, one-vowel word stressed
      {"papel", "[ p/a/ p/E/w]"},             // final -el open
      {"mesmo", "[ m/E^/z/ m/u]"},            // coda s voiced before m
      {"chave", "[ x/A/ v/i]"},               // ch
      {"caixa", "[ k/A/y/ x/a^]"},            // x after a diphthong
      {"t\xE1xi", "[ t/A/ ks/i]"},            // x as ks, written accent
      {"exame", "[e^/ z/A^/ m/i]"},           // initial ex- before a vowel
      {"pr\xF3ximo", "[ p/r/O/ s/i/ m/u]"},   // x as s, proparoxytone
      {"m\xE3""e", "[ m/A~y]"},               // ãe
      {"p\xE3o", "[ p/A~w]"},                 // ão
      {"cora\xE7\xF5""es", "[ k/o^/ r/a/ s/O~y/s]"},  // ç, õe
      {"cantam", "[ k/A~/ t/a~w]"},           // an before a consonant, final -am
      {"homem", "[/O^/ m/e~y]"},              // silent h, final -em
      {"tempo", "[ t/E~/ p/u]"},              // m coda
      {"carro", "[ k/A/ rr/u]"},              // rr
      {"rato", "[ rr/A/ t/u]"},               // initial r
      {"caro", "[ k/A/ r/u]"},                // tap r
      {"honra", "[/O~/ rr/a^]"},              // r after n
      {"Israel", "[i/z/ rr/a /E/w]"},         // r after s, hiatus a-e
      {"filho", "[ f/I/ ly/u]"},              // lh
      {"ninho", "[ n/I/ nh/u]"},              // nh
      {"quando", "[ kw/A~/ d/u]"},            // qu sounded before a
      {"queijo", "[ k/E^/y/ j/u]"},           // qu silent before e
      {"guerra", "[ g/E/ rr/a^]"},            // gu silent before e
      {"\xE1gua", "[A/ gw/a^]"},              // gu sounded before a
      {"frequente", "[ f/r/e^/ kw/E~/ tch/i]"},  // qu sounded in -quent-
      {"voc\xEA", "[ v/o^/ s/E^]"},           // circumflex: closed and stressed
      {"caf\xE9", "[ k/a/ f/E]"},             // acute: open and stressed
      {"sa\xED""da", "[ s/a/ I/ d/a^]"},        // hiatus written with an accent
      {"rainha", "[ rr/a/ I/ nh/a^]"},        // hiatus before nh
      {"juiz", "[ j/u/ I/s]"},                // hiatus before a final z
      {"aqui", "[a/ k/I]"},                   // stress after qu, which the ending rules put on the u
      {"parque", "[ p/Ar/ k/i]"},             // stress before -que (the coda r joins the vowel's piece)
      {"julgue", "[ j/Uw/ g/i]"},             // and before -gue after a coda l, which no other line stresses
      {"empolguem", "[e~/ p/Ow/ g/e~y]"},     // the same before -guem
      {"vez", "[ v/E^y/s]"},                  // glide before a final stressed s sound
      {"ruim", "[ rr/w/I~]"},                 // -uim stressed on the i
      {"muito", "[ m/U~/y/ t/u]"},            // nasal diphthong without a written nasal
      {"uma", "[U/ m/a^]"},                   // exception: stress the ending rules miss
      {"porque", "[ p/o^/r/ k/E^]"},          // exception: stressed final e
  };
  // clang-format on
  for (const WordCase& c : cases) EXPECT_EQ(transcribe(c.text), c.transcription) << c.text;
}

// Every word of more than one vowel in a sentence gets exactly one stressed vowel, so the voice never
// reads it flat or stressed twice; a clitic such as "de" may stay unstressed, spelled punctuation
// ("[ /_?]") carries none.
TEST_F(RealData, OneStressPerWordOfASentence) {
  const std::string out = transcribe("Deseja quebra de linha ? N\xE3o, obrigado: j\xE1 est\xE1 tudo pronto.");
  size_t open = out.find('[');
  int words = 0;
  while (open != std::string::npos) {
    size_t close = out.find(']', open);
    ASSERT_NE(close, std::string::npos) << out;
    std::string item = out.substr(open, close - open + 1);
    if (item.compare(0, 4, "[ /_") != 0) {
      int stressed = 0;
      int vowels = 0;
      for (char c : item) {
        if (std::string("AEIOU").find(c) != std::string::npos) ++stressed;
        if (std::string("AEIOUaeiou").find(c) != std::string::npos) ++vowels;
      }
      if (vowels > 1) {
        EXPECT_EQ(stressed, 1) << item;
      } else {
        EXPECT_LE(stressed, 1) << item;
      }
      ++words;
    }
    open = out.find('[', close);
  }
  EXPECT_EQ(words, 10) << out;
}

}  // namespace
