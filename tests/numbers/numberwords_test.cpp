#include <gtest/gtest.h>

#include <string>

#include "numbers/numberwords.h"

namespace {

std::string words(int32_t n) {
  ShortText t = numberToWords(n);
  return std::string(t.chars, t.length);
}

struct Case {
  int32_t n;
  const char* words;  // Latin-1; a scale word at the end keeps its blank
};

void expectWords(const Case* cases, size_t count) {
  for (size_t i = 0; i < count; ++i) EXPECT_EQ(words(cases[i].n), cases[i].words) << cases[i].n;
}

TEST(NumberToWords, GroupsScalesAndJoiners) {
  const Case cases[] = {
      {0, "zero"},
      {3, "tres"},
      {14, "quatorze"},
      {17, "dezessete"},
      {21, "vinte e um"},
      {100, "cem"},
      {101, "cento e um"},
      {115, "cento e quinze"},
      {200, "duzentos"},
      {999, "novecentos e noventa e nove"},
      {1000, "mil "},
      {1001, "mil e um"},
      {1100, "mil e cem"},
      {1200, "mil e duzentos"},
      {2000, "dois mil "},
      {21000, "vinte e um mil "},
      {100000, "cem mil "},
      {1000000, "um milh\xE3o "},
      {1001000, "um milh\xE3o e um mil "},  // only a leading "um mil" loses its "um"
      {2500000,
       "dois milh\xF5"
       "es e quinhentos mil "},
      {201000000,
       "duzentos e um milh\xF5"
       "es "},
      {1000000000, "um bilh\xE3o "},
      {2000000001,
       "dois bilh\xF5"
       "es e um"},
      {-5, "menos cinco"},
      {INT32_MIN,
       "menos dois bilh\xF5"
       "es cento e quarenta e sete milh\xF5"
       "es quatrocentos e oitenta e "
       "tres mil seiscentos e quarenta e oito"},
  };
  expectWords(cases, std::size(cases));
}

// A last group with an inner "e" takes the joiner only when it has no hundreds.
TEST(NumberToWords, JoinerBeforeAMarkedLastGroup) {
  // Rows of ptbr_number_words_cross_reference.tsv (30 numbers written out by five independent
  // number-to-words rule sets: num2words, ICU 72 RBNF pt_BR, older CLDR rules, npm extenso, npm
  // written-number; facts) on which the references agree, words without accents as ours are.
  const Case agreed[] = {
      {1020, "mil e vinte"},   {1021, "mil e vinte e um"},  {2001, "dois mil e um"},
      {10001, "dez mil e um"}, {101000, "cento e um mil "}, {1000001, "um milh\xE3o e um"},
  };
  expectWords(agreed, std::size(agreed));
  // Rows where the references differ only in commas or a joiner "e": the usage without commas.
  const Case chosen[] = {
      {1101, "mil cento e um"},
      {1230, "mil duzentos e trinta"},
      {14101, "quatorze mil cento e um"},
      {2530000,
       "dois milh\xF5"
       "es quinhentos e trinta mil "},
      {1234567, "um milh\xE3o duzentos e trinta e quatro mil quinhentos e sessenta e sete"},
      {2147483647,
       "dois bilh\xF5"
       "es cento e quarenta e sete milh\xF5"
       "es quatrocentos e oitenta e tres "
       "mil seiscentos e quarenta e sete"},
  };
  expectWords(chosen, std::size(chosen));
}

}  // namespace
