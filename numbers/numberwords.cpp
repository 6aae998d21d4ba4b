#include "numbers/numberwords.h"

static const char* const unitWords[20] = {"zero",     "um",     "dois",      "tres",      "quatro",  "cinco",   "seis",
                                          "sete",     "oito",   "nove",      "dez",       "onze",    "doze",    "treze",
                                          "quatorze", "quinze", "dezesseis", "dezessete", "dezoito", "dezenove"};
static const char* const tensWords[10] = {"",          "",         "vinte",   "trinta",  "quarenta",
                                          "cinquenta", "sessenta", "setenta", "oitenta", "noventa"};
static const char* const hundredsWords[10] = {"",           "cento",      "duzentos",   "trezentos",  "quatrocentos",
                                              "quinhentos", "seiscentos", "setecentos", "oitocentos", "novecentos"};

constexpr int groupCount = 5;  // trillions, billions, millions, thousands, units

// Scale words of groups 0 to 3, singular (the group is exactly 001) and plural; each ends in a blank.
static const char* const scaleSingular[groupCount - 1] = {"trilh\xE3o ", "bilh\xE3o ", "milh\xE3o ", "mil "};
static const char* const scalePlural[groupCount - 1] = {
    "trilh\xF5"
    "es ",
    "bilh\xF5"
    "es ",
    "milh\xF5"
    "es ",
    "mil "};

// The words of one group of three digits; marked is set when they receive an inner " e ".
static ShortText groupWords(int group, bool& marked) {
  ShortText words;
  marked = false;
  int h = group / 100, t = group / 10 % 10, u = group % 10;
  if (group == 0) return words;
  if (group == 100) return shortText("cem");
  if (h != 0) {
    textAppend(words, hundredsWords[h]);
    if (t == 0 && u == 0) return words;
    textAppend(words, " e ");
    marked = true;
  }
  if (t == 1) {
    textAppend(words, unitWords[10 + u]);
    return words;
  }
  if (t != 0) {
    textAppend(words, tensWords[t]);
    if (u == 0) return words;
    textAppend(words, " e ");
    marked = true;
  }
  if (u != 0) textAppend(words, unitWords[u]);
  return words;
}

ShortText numberToWords(int32_t n) {
  if (n == 0) return shortText(unitWords[0]);
  ShortText result;
  int64_t value = n;
  if (value < 0) {
    // No caller passes one; say the sign rather than give words of a wrapped number.
    textAppend(result, "menos ");
    value = -value;
  }
  int groups[groupCount];
  for (int g = groupCount - 1; g >= 0; --g) {
    groups[g] = static_cast<int>(value % 1000);
    value /= 1000;
  }
  int last = -1;
  for (int g = 0; g < groupCount; ++g) {
    if (groups[g] != 0) last = g;
  }
  ShortText texts[groupCount];
  bool marks[groupCount];
  for (int g = 0; g < groupCount; ++g) {
    texts[g] = groupWords(groups[g], marks[g]);
    if (g < groupCount - 1 && groups[g] != 0) {
      textAppend(texts[g], " ");
      textAppend(texts[g], groups[g] == 1 ? scaleSingular[g] : scalePlural[g]);
    }
  }
  ShortText body;
  bool earlier = false;
  for (int g = 0; g < last; ++g) {
    if (texts[g].length == 0) continue;
    textAppend(body, texts[g]);
    earlier = true;
  }
  // Before the last group: "e " when it is a single part (mil e cem, dois milhoes e quinhentos mil) or
  // a marked group without hundreds (mil e vinte e um); none when it has hundreds and an inner " e "
  // (mil duzentos e trinta), as Brazilian usage writes them.
  if (earlier && (!marks[last] || groups[last] < 100)) textAppend(body, "e ");
  textAppend(body, texts[last]);
  if (body.length >= 6 && textEquals(textCopy(body, 1, 6), "um mil") && !textEquals(textCopy(body, 1, 7), "um milh")) {
    textDelete(body, 1, 3);
  }
  textAppend(result, body);
  return result;
}
