// Code pages 850 (DOS, Brazil) and 1252 (Windows Latin-1) against Unicode and each other, and UTF-8.
//
// The two upper halves below are the public mapping tables (the Unicode Consortium's CP850.TXT and
// CP1252.TXT). They were generated once with glibc's iconv: each byte 0x80..0xFF was converted with
// `iconv -f CP850 -t UTF-32BE` (and CP1252) and its code point written here; a byte iconv refuses is
// undefined (0). The lower halves of both are ASCII. Characters one side lacks get the best fits of
// README.md.
#include "platform/codepage.h"
#include "platform/internal.h"

static constexpr uint16_t cp850Upper[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 88
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90
    0x00FF, 0x00D6, 0x00DC, 0x00F8, 0x00A3, 0x00D8, 0x00D7, 0x0192,  // 98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
    0x00BF, 0x00AE, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // A8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x00C1, 0x00C2, 0x00C0,  // B0
    0x00A9, 0x2563, 0x2551, 0x2557, 0x255D, 0x00A2, 0x00A5, 0x2510,  // B8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x00E3, 0x00C3,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x00A4,  // C8
    0x00F0, 0x00D0, 0x00CA, 0x00CB, 0x00C8, 0x0131, 0x00CD, 0x00CE,  // D0
    0x00CF, 0x2518, 0x250C, 0x2588, 0x2584, 0x00A6, 0x00CC, 0x2580,  // D8
    0x00D3, 0x00DF, 0x00D4, 0x00D2, 0x00F5, 0x00D5, 0x00B5, 0x00FE,  // E0
    0x00DE, 0x00DA, 0x00DB, 0x00D9, 0x00FD, 0x00DD, 0x00AF, 0x00B4,  // E8
    0x00AD, 0x00B1, 0x2017, 0x00BE, 0x00B6, 0x00A7, 0x00F7, 0x00B8,  // F0
    0x00B0, 0x00A8, 0x00B7, 0x00B9, 0x00B3, 0x00B2, 0x25A0, 0x00A0,  // F8
};

static constexpr uint16_t cp1252Upper[128] = {
    0x20AC, 0x0000, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x0000, 0x017D, 0x0000,  // 88
    0x0000, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x0000, 0x017E, 0x0178,  // 98
    0x00A0, 0x00A1, 0x00A2, 0x00A3, 0x00A4, 0x00A5, 0x00A6, 0x00A7,  // A0
    0x00A8, 0x00A9, 0x00AA, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x00AF,  // A8
    0x00B0, 0x00B1, 0x00B2, 0x00B3, 0x00B4, 0x00B5, 0x00B6, 0x00B7,  // B0
    0x00B8, 0x00B9, 0x00BA, 0x00BB, 0x00BC, 0x00BD, 0x00BE, 0x00BF,  // B8
    0x00C0, 0x00C1, 0x00C2, 0x00C3, 0x00C4, 0x00C5, 0x00C6, 0x00C7,  // C0
    0x00C8, 0x00C9, 0x00CA, 0x00CB, 0x00CC, 0x00CD, 0x00CE, 0x00CF,  // C8
    0x00D0, 0x00D1, 0x00D2, 0x00D3, 0x00D4, 0x00D5, 0x00D6, 0x00D7,  // D0
    0x00D8, 0x00D9, 0x00DA, 0x00DB, 0x00DC, 0x00DD, 0x00DE, 0x00DF,  // D8
    0x00E0, 0x00E1, 0x00E2, 0x00E3, 0x00E4, 0x00E5, 0x00E6, 0x00E7,  // E0
    0x00E8, 0x00E9, 0x00EA, 0x00EB, 0x00EC, 0x00ED, 0x00EE, 0x00EF,  // E8
    0x00F0, 0x00F1, 0x00F2, 0x00F3, 0x00F4, 0x00F5, 0x00F6, 0x00F7,  // F0
    0x00F8, 0x00F9, 0x00FA, 0x00FB, 0x00FC, 0x00FD, 0x00FE, 0x00FF,  // F8
};

// Look-alikes for what one side lacks: box lines and corners to + - |, shades and blocks to #, the
// typographic quotes and dashes to their plain forms, letters with a caron to the bare letter.
struct BestFit {
  uint32_t codePoint;
  uint8_t replacement;
};
static constexpr BestFit bestFits[] = {
    // in 850, not in 1252
    {0x2591, '#'},
    {0x2592, '#'},
    {0x2593, '#'},
    {0x2588, '#'},
    {0x2584, '#'},
    {0x2580, '#'},
    {0x25A0, '#'},
    {0x2502, '|'},
    {0x2551, '|'},
    {0x2500, '-'},
    {0x2550, '-'},
    {0x2524, '+'},
    {0x2563, '+'},
    {0x2557, '+'},
    {0x255D, '+'},
    {0x2510, '+'},
    {0x2514, '+'},
    {0x2534, '+'},
    {0x252C, '+'},
    {0x251C, '+'},
    {0x253C, '+'},
    {0x255A, '+'},
    {0x2554, '+'},
    {0x2569, '+'},
    {0x2566, '+'},
    {0x2560, '+'},
    {0x256C, '+'},
    {0x2518, '+'},
    {0x250C, '+'},
    {0x0131, 'i'},
    {0x2017, '_'},
    // in 1252, not in 850
    {0x20AC, 'E'},
    {0x201A, ','},
    {0x201E, '"'},
    {0x2026, '.'},
    {0x2020, '+'},
    {0x2021, '+'},
    {0x02C6, '^'},
    {0x2030, '%'},
    {0x0160, 'S'},
    {0x2039, '<'},
    {0x0152, 'O'},
    {0x017D, 'Z'},
    {0x2018, '\''},
    {0x2019, '\''},
    {0x201C, '"'},
    {0x201D, '"'},
    {0x2022, 'o'},
    {0x2013, '-'},
    {0x2014, '-'},
    {0x02DC, '~'},
    {0x2122, 'T'},
    {0x0161, 's'},
    {0x203A, '>'},
    {0x0153, 'o'},
    {0x017E, 'z'},
    {0x0178, 'Y'},
};
constexpr uint8_t undefinedFit = '?';  // the five bytes 1252 leaves undefined

// The code page byte of a character by its upper half's table; false when the table lacks it.
static bool byteOfUnicode(const uint16_t* upper, uint32_t code, uint8_t* byte) {
  if (code < 0x80) {
    *byte = static_cast<uint8_t>(code);
    return true;
  }
  for (int i = 0; i < 128; ++i) {
    if (upper[i] != 0 && upper[i] == code) {
      *byte = static_cast<uint8_t>(0x80 + i);
      return true;
    }
  }
  return false;
}

uint32_t unicodeFromCp850(uint8_t byte) { return byte < 0x80 ? byte : cp850Upper[byte - 0x80]; }

bool cp850FromUnicode(uint32_t code, uint8_t* byte) { return byteOfUnicode(cp850Upper, code, byte); }

uint32_t unicodeFromCp1252(uint8_t byte) {
  if (byte < 0x80) return byte;
  uint16_t code = cp1252Upper[byte - 0x80];
  return code != 0 ? code : '?';
}

bool cp1252FromUnicode(uint32_t code, uint8_t* byte) {
  if (code >= 0xA0 && code <= 0xFF) {  // the upper quarter is Latin-1's own
    *byte = static_cast<uint8_t>(code);
    return true;
  }
  return byteOfUnicode(cp1252Upper, code, byte);
}

static uint8_t bestFit(uint32_t codePoint) {
  for (const BestFit& f : bestFits) {
    if (f.codePoint == codePoint) return f.replacement;
  }
  return undefinedFit;
}

// Both directions as 256-byte tables, built once.
static struct {
  bool built = false;
  uint8_t oemToAnsi[256];
  uint8_t ansiToOem[256];
} codePages;

static void buildTables() {
  if (codePages.built) return;
  for (int c = 0; c < 256; ++c) {
    uint8_t byte = static_cast<uint8_t>(c);
    uint8_t a, o;
    uint32_t u = unicodeFromCp850(byte);
    codePages.oemToAnsi[c] = cp1252FromUnicode(u, &a) ? a : bestFit(u);
    // The five bytes 1252 leaves undefined have no character to look for: their fit is '?'.
    bool undefined = c >= 0x80 && cp1252Upper[c - 0x80] == 0;
    uint32_t v = unicodeFromCp1252(byte);
    codePages.ansiToOem[c] = !undefined && cp850FromUnicode(v, &o) ? o : bestFit(v);
  }
  codePages.built = true;
}

uint8_t oemToAnsiChar(uint8_t c) {
  buildTables();
  return codePages.oemToAnsi[c];
}

uint8_t ansiToOemChar(uint8_t c) {
  buildTables();
  return codePages.ansiToOem[c];
}

void OemToAnsi(const char* oem, char* ansi) {
  if (oem == nullptr || ansi == nullptr) return;
  buildTables();
  size_t i = 0;
  for (; oem[i] != 0; ++i) ansi[i] = static_cast<char>(codePages.oemToAnsi[static_cast<uint8_t>(oem[i])]);
  ansi[i] = 0;
}

void AnsiToOem(const char* ansi, char* oem) {
  if (ansi == nullptr || oem == nullptr) return;
  buildTables();
  size_t i = 0;
  for (; ansi[i] != 0; ++i) oem[i] = static_cast<char>(codePages.ansiToOem[static_cast<uint8_t>(ansi[i])]);
  oem[i] = 0;
}

int putUtf8(uint32_t code, char* out, int room) {
  if (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) code = 0xFFFD;
  int n = code < 0x80 ? 1 : code < 0x800 ? 2 : code < 0x10000 ? 3 : 4;
  if (room < n) return 0;
  if (n == 1) {
    out[0] = static_cast<char>(code);
    return 1;
  }
  static constexpr uint8_t leadBits[5] = {0, 0, 0xC0, 0xE0, 0xF0};
  out[0] = static_cast<char>(leadBits[n] | (code >> (6 * (n - 1))));
  for (int i = 1; i < n; ++i) out[i] = static_cast<char>(0x80 | ((code >> (6 * (n - 1 - i))) & 0x3F));
  return n;
}

uint32_t foldCase(uint32_t c) {
  if (c >= 'a' && c <= 'z') return c - 32;
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 32;
  if (c == 0xFF) return 0x178;
  return c;
}
