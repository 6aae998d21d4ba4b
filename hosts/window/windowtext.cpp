/*
 * Converts text between code page 1252 and UTF-8 in both directions, one character at a time, into
 * a buffer whose size the caller gives. Either way, the loop stops at the first character that
 * does not fit whole, and the result is still terminated. The way from UTF-8 also joins combining
 * accents to the letter already written, through a table searched by mark and then by letter.
 */
#include "hosts/window/windowtext.h"

#include <cstring>

#include "platform/codepage.h"

namespace {

// Combining accents and the letters they make: each pair is the plain letter and its accented form.
struct Accent {
  uint32_t mark;
  const char* pairs;  // Latin-1
};
// Each pair is a string literal of its own because a hex escape takes every hex digit after it:
// "\xc0E" would be read as one escape.
const Accent accents[] = {
    {0x0300,
     "A\xc0"
     "E\xc8"
     "I\xcc"
     "O\xd2"
     "U\xd9"
     "a\xe0"
     "e\xe8"
     "i\xec"
     "o\xf2"
     "u\xf9"},
    {0x0301,
     "A\xc1"
     "E\xc9"
     "I\xcd"
     "O\xd3"
     "U\xda"
     "Y\xdd"
     "a\xe1"
     "e\xe9"
     "i\xed"
     "o\xf3"
     "u\xfa"
     "y\xfd"},
    {0x0302,
     "A\xc2"
     "E\xca"
     "I\xce"
     "O\xd4"
     "U\xdb"
     "a\xe2"
     "e\xea"
     "i\xee"
     "o\xf4"
     "u\xfb"},
    {0x0303,
     "A\xc3"
     "N\xd1"
     "O\xd5"
     "a\xe3"
     "n\xf1"
     "o\xf5"},
    {0x0308,
     "A\xc4"
     "E\xcb"
     "I\xcf"
     "O\xd6"
     "U\xdc"
     "a\xe4"
     "e\xeb"
     "i\xef"
     "o\xf6"
     "u\xfc"
     "y\xff"},
    {0x030A,
     "A\xc5"
     "a\xe5"},
    {0x0327,
     "C\xc7"
     "c\xe7"},
};

// The accented letter of letter with a combining mark; 0 when Latin-1 has none.
uint8_t composed(uint8_t letter, uint32_t mark) {
  for (const Accent& a : accents) {
    if (a.mark != mark) continue;
    for (const char* p = a.pairs; p[0] != 0; p += 2) {
      if (static_cast<uint8_t>(p[0]) == letter) return static_cast<uint8_t>(p[1]);
    }
  }
  return 0;
}

bool isCombiningMark(uint32_t code) { return code >= 0x0300 && code <= 0x036F; }

}  // namespace

int latin1ToUtf8Text(const char* latin1, char* utf8, int size, bool desktopLineEnds) {
  // With no room even for the NUL, the buffer is left untouched.
  if (size <= 0) return 0;
  int n = 0;
  for (const uint8_t* p = reinterpret_cast<const uint8_t*>(latin1); *p != 0; ++p) {
    uint32_t code = unicodeFromCp1252(*p);
    if (*p == '\r' && desktopLineEnds) {
      code = '\n';
      // Skips the LF of a CR LF, so the pair gives one line end; p[1] is at worst the NUL.
      if (p[1] == '\n') ++p;
    } else if ((*p < 32 && *p != '\t' && *p != '\n' && *p != '\r') || *p == 0x7f) {
      code = '?';
    }
    char bytes[utf8MaxBytes];
    int length = putUtf8(code, bytes, utf8MaxBytes);
    // With size 4 and "ab" written, a two-byte character gives 2 + 2 > 3, so the text ends as
    // "ab".
    if (n + length > size - 1) break;
    std::memcpy(utf8 + n, bytes, static_cast<size_t>(length));
    n += length;
  }
  utf8[n] = 0;
  return n;
}

int utf8ToLatin1Text(const char* utf8, char* latin1, int size, bool programLineEnds, char lacking) {
  if (size <= 0) return 0;
  int n = 0;
  const uint8_t* p = reinterpret_cast<const uint8_t*>(utf8);
  while (*p != 0) {
    uint32_t code = 0;
    int length = getUtf8(reinterpret_cast<const char*>(p), utf8MaxBytes, &code);
    uint8_t byte = 0;
    if (length <= 0) {
      length = 1;
      byte = *p;  // not UTF-8: a Latin-1 byte from an older program
    } else if (isCombiningMark(code)) {
      // Looks at the output, not the input: a second mark meets the letter already accented, finds
      // no pair and is dropped.
      uint8_t accented = n > 0 ? composed(static_cast<uint8_t>(latin1[n - 1]), code) : 0;
      if (accented != 0) latin1[n - 1] = static_cast<char>(accented);
      p += length;
      continue;  // a mark that fits nothing is dropped: the letter alone reads better than a '?'
    } else if (!cp1252FromUnicode(code, &byte)) {
      byte = static_cast<uint8_t>(lacking);
    }
    p += length;
    if (byte == '\n' && programLineEnds && !(n > 0 && latin1[n - 1] == '\r')) {
      // CR and LF go in together or not at all, so a full buffer never ends in half a line end.
      if (n + 2 > size - 1) break;
      latin1[n++] = '\r';
    }
    if (n + 1 > size - 1) break;
    latin1[n++] = static_cast<char>(byte);
  }
  latin1[n] = 0;
  return n;
}
