/*
 * Rewrites raw text bytes into the notation the rules use and cuts the result into items.
 * prepareText looks up bytes from 128 upwards in a table built at compile time and returns a new
 * text; nextWord then walks that text through the caller's position and refills the single static
 * word buffer. A reference from wordBuffer therefore shows the new item after each successful
 * call.
 */
#include "translator/prepare.h"

#include "translator/charclasses.h"

namespace {

struct HighCharSource {
  const char* replacement;
  const uint8_t bytes[8];  // the bytes that take it, ended by 0
};

// Bytes not listed here have an empty replacement and become the marker.
constexpr HighCharSource highCharSources[] = {
    {"a'", {0x86, 0x8F, 0xA0, 0xC1, 0xE1}},
    {"a`", {0x85, 0xC0, 0xE0}},
    {"a^", {0x83, 0xC2, 0xE2}},
    {"a~", {0x84, 0x8E, 0xC3, 0xC4, 0xE3, 0xE4}},
    {"a", {0xC5, 0xE5}},
    {"ae", {0x91, 0xC6, 0xE6}},
    {"e'", {0x82, 0x90, 0xC9, 0xE9}},
    {"e`", {0x8A, 0xC8, 0xE8}},
    {"e^", {0x88, 0xCA, 0xEA}},
    {"e\"", {0x89, 0xCB, 0xEB}},
    {"i'", {0xA1, 0xCD, 0xED}},
    {"i`", {0x8D, 0xCC, 0xEC}},
    {"i^", {0x8C, 0xCE, 0xEE}},
    {"i\"", {0x8B, 0xCF, 0xEF}},
    {"o'", {0xA2, 0xD3, 0xF3}},
    {"o`", {0x95, 0xD2, 0xD6, 0xF2, 0xF6}},
    {"o^", {0x93, 0xD4, 0xF4}},
    {"o~", {0x94, 0x99, 0xD5, 0xF5}},
    {"u'", {0xA3, 0xDA, 0xFA}},
    {"u`", {0x97, 0xD9, 0xF9}},
    {"u^", {0x96, 0xDB, 0xFB}},
    {"u\"", {0x81, 0x9A}},
    {"u", {0xDC, 0xFC}},
    {"n~", {0xA4, 0xA5, 0xD1, 0xF1}},
    {"ss", {0x80, 0x87, 0xC7, 0xE7}},
    {"y-", {0x98}},
    {"-", {0x92}},
    {"x", {0xD7, 0xF7}},
    {"0", {0xD8, 0xF8}},
    {"?", {0xA8, 0xBF}},
    {"!", {0xAD}},
    {"\"", {0xAE, 0xAF}},
    {"\xA7", {0xA7}},
    {"\xAA", {0xAB}},
    {"\xBA", {0xBB}},
};

struct HighTable {
  HighCharReplacement entries[128];
};

// Entries start zeroed, so an unlisted byte keeps length 0, which prepareText takes as unmapped. A
// replacement longer than two characters or a listed byte below 128 would index outside an array
// and fail to compile.
constexpr HighTable buildHighTable() {
  HighTable t{};
  for (const HighCharSource& source : highCharSources) {
    uint8_t length = 0;
    while (source.replacement[length] != 0) ++length;
    for (int i = 0; i < 8 && source.bytes[i] != 0; ++i) {
      HighCharReplacement& r = t.entries[source.bytes[i] - 128];
      r.length = length;
      for (int k = 0; k < length; ++k) r.chars[k] = source.replacement[k];
    }
  }
  return t;
}

constexpr HighTable highTable = buildHighTable();

}  // namespace

const HighCharReplacement (&HighCharTable)[128] = highTable.entries;

static struct { WordBuffer word{}; } preparation;

WordBuffer& wordBuffer() { return preparation.word; }

// Appends up to `count` bytes, keeping the text within 255 characters.
static void appendBytes(ShortText& text, const char* bytes, int count) {
  for (int i = 0; i < count && text.length < shortTextCapacity; ++i) {
    text.chars[text.length++] = bytes[i];
  }
}

// Has no ending 0, so the length 3 is passed along with it.
static constexpr char markerText[3] = {' ', static_cast<char>(unmappedCharMarker), ' '};

// The test for a preceding D looks at the source text, not the result. Dropping that apostrophe
// matters because nextWord would count it as an accent mark and markStress would then leave the
// word alone: "d'água" becomes "da'gua", whose only mark belongs to the a.
ShortText prepareText(const ShortText& text) {
  ShortText result;
  for (int i = 0; i < text.length && result.length < shortTextCapacity; ++i) {
    uint8_t c = static_cast<uint8_t>(text.chars[i]);
    if (c == 'W' || c == 'w') {
      appendBytes(result, "u", 1);
    } else if (c == 'Y' || c == 'y') {
      appendBytes(result, "i", 1);
    } else if (c == '\'' && i > 0 && (text.chars[i - 1] == 'D' || text.chars[i - 1] == 'd')) {
      // the elision of "d'água": the apostrophe is no accent
    } else if (c < 32) {
      appendBytes(result, markerText, 3);
    } else if (c >= 128) {
      const HighCharReplacement& r = HighCharTable[c - 128];
      if (r.length == 0) {
        appendBytes(result, markerText, 3);
      } else {
        appendBytes(result, r.chars, r.length);
      }
    } else {
      appendBytes(result, reinterpret_cast<const char*>(&c), 1);
    }
  }
  result.chars[result.length] = 0;
  return result;
}

// Each success moves position at least one character on, so a calling loop ends. "oi, tu" yields
// "oi", "," and "tu", leaving position at 3, 4 and 7; the next call returns false and keeps the
// last item in the buffer.
bool nextWord(const ShortText& prepared, int16_t& position) {
  while (position >= 1 && position <= prepared.length && prepared.chars[position - 1] == ' ') ++position;
  if (position < 1 || position > prepared.length) return false;
  WordBuffer& word = preparation.word;
  word.length = 0;
  word.vowelCount = 0;
  word.hasAccentMark = false;
  uint8_t first = lowerAscii(static_cast<uint8_t>(prepared.chars[position - 1]));
  if (!isLetterChar(first)) {
    word.chars[++word.length] = first;
    ++position;
    return true;
  }
  while (position <= prepared.length) {
    uint8_t c = lowerAscii(static_cast<uint8_t>(prepared.chars[position - 1]));
    if (!isWordChar(c)) break;
    // A prepared text has at most 255 characters, so this index stays inside the buffer.
    word.chars[++word.length] = c;
    if (isVowelChar(c)) ++word.vowelCount;
    // The double quote is also a word character but is not counted here, so a word with u" can
    // still be given its stress by markStress.
    if (c == '\'' || c == '^' || c == '`' || c == '~') word.hasAccentMark = true;
    ++position;
  }
  return true;
}
