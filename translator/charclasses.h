// The character classes the translator tests against. They are constant sets of byte values; no
// accented byte (128 to 255) belongs to any of them, since accented letters reach the translator
// already rewritten as an ASCII letter followed by an accent mark.
#pragma once
#include <cstdint>

enum CharClassBit : uint16_t {
  vowelBit = 1,             // A E I O U a e i o u
  consonantBit = 2,         // the other 42 ASCII letters
  accentMarkBit = 4,        // " ' ^ ` ~
  pausePunctuationBit = 8,  // space ! , . : ; ?
  gqBit = 16,               // g q (lower case only)
  eiBit = 32,               // E I e i
  aoBit = 64,               // A O a o
};

// One byte of class bits per character code.
struct CharClassTable {
  uint8_t bits[256];
};
extern const CharClassTable charClassTable;

inline bool inCharClass(uint8_t c, uint16_t bits) { return (charClassTable.bits[c] & bits) != 0; }
inline bool isVowelChar(uint8_t c) { return inCharClass(c, vowelBit); }
inline bool isConsonantChar(uint8_t c) { return inCharClass(c, consonantBit); }
inline bool isLetterChar(uint8_t c) { return inCharClass(c, vowelBit | consonantBit); }
inline bool isAccentMarkChar(uint8_t c) { return inCharClass(c, accentMarkBit); }
inline bool isWordChar(uint8_t c) { return inCharClass(c, vowelBit | consonantBit | accentMarkBit); }
inline bool isPausePunctuationChar(uint8_t c) { return inCharClass(c, pausePunctuationBit); }
inline bool isGQChar(uint8_t c) { return inCharClass(c, gqBit); }
inline bool isEIChar(uint8_t c) { return inCharClass(c, eiBit); }
inline bool isAOChar(uint8_t c) { return inCharClass(c, aoBit); }

// A to Z only; every other byte is returned unchanged.
inline uint8_t upperAscii(uint8_t c) { return (c >= 'a' && c <= 'z') ? static_cast<uint8_t>(c - 32) : c; }
inline uint8_t lowerAscii(uint8_t c) { return (c >= 'A' && c <= 'Z') ? static_cast<uint8_t>(c + 32) : c; }
