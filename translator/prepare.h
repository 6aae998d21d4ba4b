// Text preparation: the rewriting of a text into the plain ASCII notation of the rules and the
// exceptions, and the taking of one item (a word or a single character) at a time.
#pragma once
#include <cstdint>

#include "common/shorttext.h"

constexpr uint8_t unmappedCharMarker = 1;  // stands for a character with no replacement
constexpr int wordBufferBytes = 255;       // characters of one item

// The replacement of a byte from 128 to 255: 0 to 2 characters.
struct HighCharReplacement {
  uint8_t length;
  char chars[2];
};
// Indexed by byte - 128. Covers the accented letters of the DOS code pages 437 and 860 (80..A5) and
// of Windows Latin-1 (C0..FF).
extern const HighCharReplacement (&HighCharTable)[128];

// The current item. Positions outside 1..length hold no character (wordAt gives 0 there).
struct WordBuffer {
  uint8_t chars[wordBufferBytes + 1];  // chars[0] unused: positions count from 1
  int16_t length;
  int16_t vowelCount;  // vowels among the characters as read from the text
  bool hasAccentMark;  // an apostrophe, caret, backquote or tilde as read from the text
};

// The translator's one item buffer, rewritten for every item.
WordBuffer& wordBuffer();
// Character at position pos of the item, 0 outside 1..length.
inline uint8_t wordAt(const WordBuffer& word, int pos) {
  return (pos >= 1 && pos <= word.length) ? word.chars[pos] : 0;
}

// Rewrites the text: accented letters as base letter and accent mark, W and Y as u and i, an apostrophe
// after D dropped, control characters and bytes without replacement as space, marker, space. The
// result keeps its first 255 characters.
ShortText prepareText(const ShortText& text);

// Skips spaces from position (1-based, advanced), then takes the next item into the word buffer: a
// word (a letter, then letters and accent marks, lower-cased) or a single other character. False when
// only spaces or nothing remained.
bool nextWord(const ShortText& prepared, int16_t& position);
