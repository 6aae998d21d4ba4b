#include <gtest/gtest.h>

#include "tests/translator/translator_fixture.h"

namespace {

std::string stressed(const char* item) {
  setItem(item);
  markStress();
  return itemText();
}

TEST(MarkStress, ReadsTheStressFromTheEnding) {
  struct Case {
    const char* item;
    const char* marked;
  } cases[] = {
      // a, e, o (with s, or am/em): the vowel before
      {"casa", "cAsa"},
      {"gato", "gAto"},
      {"homem", "hOmem"},
      {"viagem", "viAgem"},
      {"pessoas", "pessOas"},
      // l, n, r, x, z: the last vowel
      {"papel", "papEl"},
      {"cantar", "cantAr"},
      {"feliz", "felIz"},
      {"xerox", "xerOx"},
      {"sol", "sOl"},
      // i, u (with m or s): that vowel after a consonant, else the one before
      {"tatu", "tatU"},
      {"jardim", "jardIm"},
      {"lapis", "lapIs"},
      {"album", "albUm"},
      {"pai", "pAi"},
      {"saiu", "saIu"},
      // an i or u before the final vowel
      {"rainha", "raInha"},
      {"moinho", "moInho"},
      {"beijo", "bEijo"},
      {"seguida", "seguIda"},
      {"urso", "Urso"},
      {"muito", "mUito"},
      {"ideia", "idEia"},
      // gu/qu: state 3 looks two positions before p, state 6 at p and the one before
      {"aqui", "aqUi"},
      {"paraguai", "paraguaI"},
      {"batom", "batOm"},
      // other final letters are passed over
      {"robot", "rObot"},
  };
  for (const Case& c : cases) EXPECT_EQ(stressed(c.item), c.marked) << c.item;
}

TEST(MarkStress, LeavesUnmarkedWhatTheEndingCannotPlace) {
  const char* unchanged[] = {
      "mar",                          // one vowel, not ending in l
      "a",                            // a single character
      "uva",         "ilha", "item",  // the mark falls before the first letter
      "ola'",                         // a written accent carries the stress
      "lingu\"issa",                  // the mark falls on the double quote
      "bcd",
  };
  for (const char* item : unchanged) EXPECT_EQ(stressed(item), item) << item;
}

TEST(MarkStress, NeverLooksOutsideAnItemThatAnExceptionShortened) {
  // After an exception, vowelCount still counts the word as it was read.
  struct Case {
    const char* item;
    int vowelCount;
  } cases[] = {{"bcd", 3}, {"", 2}, {"krA", 2}, {"tl", 2}, {"nh", 4}};
  for (const Case& c : cases) {
    setItem(c.item);
    wordBuffer().vowelCount = static_cast<int16_t>(c.vowelCount);
    markStress();
    EXPECT_EQ(itemText(), c.item);
  }
}

}  // namespace
