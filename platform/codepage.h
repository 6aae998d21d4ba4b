// The program's character sets against Unicode, and UTF-8: code page 850 (DOS, Brazil: the file
// layer's names) and code page 1252 (Windows Latin-1: every text inside the program). The one place
// they are written; the platform layer, the hosts at their edges and the tools all convert through it.
#pragma once
#include <cstdint>

// ---- code pages ----
// The character of a code page 850 byte (every byte has one).
uint32_t unicodeFromCp850(uint8_t byte);
// The code page 850 byte of a character; false when 850 lacks it.
bool cp850FromUnicode(uint32_t code, uint8_t* byte);
// The character of a code page 1252 byte; the five bytes 1252 leaves undefined (0x81 0x8D 0x8F 0x90
// 0x9D) give '?'.
uint32_t unicodeFromCp1252(uint8_t byte);
// The code page 1252 byte of a character; false when 1252 lacks it (U+0081 among them).
bool cp1252FromUnicode(uint32_t code, uint8_t* byte);
// Upper case for the Latin range: a-z and the accented small letters of Latin-1 (ÿ gives Ÿ, U+0178);
// every other character as it is. What the file layer compares names by.
uint32_t foldCase(uint32_t code);

// ---- UTF-8 ----
constexpr int utf8MaxBytes = 4;  // the longest character

// The length of the character a lead byte starts (2 to 4) and the range its second byte must lie in
// (narrower after E0, ED, F0 and F4: what rules out overlong forms, surrogates and characters beyond
// U+10FFFF); 0 for a byte that starts none (ASCII, a continuation byte, C0, C1, F5 and above). Inline:
// the text file's reader asks it for every byte above 127.
inline int utf8Lead(uint8_t lead, uint8_t* low, uint8_t* high) {
  *low = 0x80;
  *high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) {
    if (lead == 0xE0) *low = 0xA0;
    if (lead == 0xED) *high = 0x9F;
    return 3;
  }
  if (lead >= 0xF0 && lead <= 0xF4) {
    if (lead == 0xF0) *low = 0x90;
    if (lead == 0xF4) *high = 0x8F;
    return 4;
  }
  return 0;
}

// Reads the well-formed UTF-8 character that starts the count bytes at text: its length, with its
// code point in *code. 0 when the bytes there are not one (a lone continuation byte, a lead byte
// without its continuation, an overlong form, a surrogate, a NUL inside); -1 when the count ends
// inside a character that more bytes could still complete. A NUL-terminated text may be read with
// count utf8MaxBytes: the NUL ends every character it stands in. Inline, as utf8Lead.
inline int getUtf8(const char* text, int count, uint32_t* code) {
  if (count <= 0) return -1;
  const uint8_t* p = reinterpret_cast<const uint8_t*>(text);
  if (p[0] < 0x80) {
    *code = p[0];
    return 1;
  }
  uint8_t low, high;
  int length = utf8Lead(p[0], &low, &high);
  if (length == 0) return 0;
  uint32_t value = p[0] & (0x7Fu >> length);
  for (int i = 1; i < length; ++i) {
    if (i == count) return -1;
    if (p[i] < low || p[i] > high) return 0;
    low = 0x80;
    high = 0xBF;
    value = (value << 6) | (p[i] & 0x3Fu);
  }
  *code = value;
  return length;
}
// Writes the UTF-8 form of a character (a surrogate or a code above U+10FFFF as U+FFFD) at out; its
// length, or 0 with nothing written when room is too small.
int putUtf8(uint32_t code, char* out, int room);
