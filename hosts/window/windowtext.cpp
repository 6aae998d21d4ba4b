#include "hosts/window/windowtext.h"

#include <cstring>

namespace {

// 0x80..0x9F of code page 1252 (the Unicode Consortium's CP1252.TXT); 0 where the byte is undefined.
constexpr uint16_t windowsHigh[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// Combining accents and the letters they make: each pair is the plain letter and its accented form.
struct Accent {
  uint32_t mark;
  const char* pairs;  // Latin-1
};
const Accent accents[] = {
    {0x0300, "A\xc0" "E\xc8" "I\xcc" "O\xd2" "U\xd9" "a\xe0" "e\xe8" "i\xec" "o\xf2" "u\xf9"},
    {0x0301, "A\xc1" "E\xc9" "I\xcd" "O\xd3" "U\xda" "Y\xdd" "a\xe1" "e\xe9" "i\xed" "o\xf3" "u\xfa" "y\xfd"},
    {0x0302, "A\xc2" "E\xca" "I\xce" "O\xd4" "U\xdb" "a\xe2" "e\xea" "i\xee" "o\xf4" "u\xfb"},
    {0x0303, "A\xc3" "N\xd1" "O\xd5" "a\xe3" "n\xf1" "o\xf5"},
    {0x0308, "A\xc4" "E\xcb" "I\xcf" "O\xd6" "U\xdc" "a\xe4" "e\xeb" "i\xef" "o\xf6" "u\xfc" "y\xff"},
    {0x030A, "A\xc5" "a\xe5"},
    {0x0327, "C\xc7" "c\xe7"},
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

int putUtf8(uint32_t code, char out[4]) {
  if (code < 0x80) {
    out[0] = static_cast<char>(code);
    return 1;
  }
  if (code < 0x800) {
    out[0] = static_cast<char>(0xC0 | (code >> 6));
    out[1] = static_cast<char>(0x80 | (code & 0x3F));
    return 2;
  }
  out[0] = static_cast<char>(0xE0 | (code >> 12));  // everything of 1252 lies below U+10000
  out[1] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
  out[2] = static_cast<char>(0x80 | (code & 0x3F));
  return 3;
}

// Decodes one well-formed UTF-8 character (no overlongs, no surrogates); its length, 0 when the bytes
// at text are not one.
int getUtf8(const uint8_t* text, uint32_t* code) {
  uint8_t lead = text[0];
  int length;
  uint32_t value, least;
  if (lead < 0x80) {
    *code = lead;
    return 1;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, value = lead & 0x1Fu, least = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, value = lead & 0x0Fu, least = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, value = lead & 0x07u, least = 0x10000;
  } else {
    return 0;
  }
  for (int i = 1; i < length; ++i) {
    if ((text[i] & 0xC0) != 0x80) return 0;  // also stops at the NUL
    value = (value << 6) | (text[i] & 0x3Fu);
  }
  if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
  *code = value;
  return length;
}

}  // namespace

uint32_t windowsLatin1ToUnicode(uint8_t byte) {
  if (byte < 0x80 || byte >= 0xA0) return byte;
  uint16_t code = windowsHigh[byte - 0x80];
  return code != 0 ? code : '?';
}

bool unicodeToWindowsLatin1(uint32_t code, uint8_t* byte) {
  if (code < 0x80 || (code >= 0xA0 && code <= 0xFF)) {
    *byte = static_cast<uint8_t>(code);
    return true;
  }
  for (int i = 0; i < 32; ++i) {
    if (windowsHigh[i] != 0 && windowsHigh[i] == code) {
      *byte = static_cast<uint8_t>(0x80 + i);
      return true;
    }
  }
  return false;
}

int latin1ToUtf8Text(const char* latin1, char* utf8, int size, bool desktopLineEnds) {
  if (size <= 0) return 0;
  int n = 0;
  for (const uint8_t* p = reinterpret_cast<const uint8_t*>(latin1); *p != 0; ++p) {
    uint32_t code = windowsLatin1ToUnicode(*p);
    if (*p == '\r' && desktopLineEnds) {
      code = '\n';
      if (p[1] == '\n') ++p;
    } else if ((*p < 32 && *p != '\t' && *p != '\n' && *p != '\r') || *p == 0x7f) {
      code = '?';
    }
    char bytes[4];
    int length = putUtf8(code, bytes);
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
    int length = getUtf8(p, &code);
    uint8_t byte = 0;
    if (length == 0) {
      length = 1;
      byte = *p;  // not UTF-8: a Latin-1 byte from an older program
    } else if (isCombiningMark(code)) {
      uint8_t accented = n > 0 ? composed(static_cast<uint8_t>(latin1[n - 1]), code) : 0;
      if (accented != 0) latin1[n - 1] = static_cast<char>(accented);
      p += length;
      continue;  // a mark that fits nothing is dropped: the letter alone reads better than a '?'
    } else if (!unicodeToWindowsLatin1(code, &byte)) {
      byte = static_cast<uint8_t>(lacking);
    }
    p += length;
    if (byte == '\n' && programLineEnds && !(n > 0 && latin1[n - 1] == '\r')) {
      if (n + 2 > size - 1) break;
      latin1[n++] = '\r';
    }
    if (n + 1 > size - 1) break;
    latin1[n++] = static_cast<char>(byte);
  }
  latin1[n] = 0;
  return n;
}
