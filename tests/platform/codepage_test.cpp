// Code pages 850 and 1252: what both have goes back and forth unchanged; the rest gets its look-alike.
// Both against Unicode, and UTF-8 read and written, as the platform, the hosts and the tools use them.
#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "platform/codepage.h"
#include "platform/platform.h"

namespace {

TEST(CodePages, CharactersBothSidesHaveRoundTrip) {
  int common = 0;
  for (int c = 0; c < 256; ++c) {
    uint8_t a = oemToAnsiChar(static_cast<uint8_t>(c));
    if (ansiToOemChar(a) == c) ++common;
  }
  EXPECT_EQ(common, 128 + 97);  // ASCII and the 97 upper characters the two share
  // The Portuguese letters, the ones that matter most.
  const char* ansi =
      "\xe1\xe0\xe2\xe3\xe9\xea\xed\xf3\xf4\xf5\xfa\xfc\xe7\xc1\xc0\xc2\xc3\xc9\xca\xcd\xd3\xd4\xd5\xda\xdc\xc7";
  const char* oem =
      "\xa0\x85\x83\xc6\x82\x88\xa1\xa2\x93\xe4\xa3\x81\x87\xb5\xb7\xb6\xc7\x90\xd2\xd6\xe0\xe2\xe5\xe9\x9a\x80";
  char buffer[64];
  AnsiToOem(ansi, buffer);
  EXPECT_STREQ(buffer, oem);
  OemToAnsi(buffer, buffer);  // in place
  EXPECT_STREQ(buffer, ansi);
}

TEST(CodePages, WhatOneSideLacksGetsItsLookAlike) {
  struct Case {
    uint8_t from;
    bool oemToAnsi;
    uint8_t to;
  } cases[] = {
      {0xB3, true, '|'},  {0xBA, true, '|'},  {0xC4, true, '-'},  {0xCD, true, '-'},   {0xDA, true, '+'},
      {0xCE, true, '+'},  {0xB0, true, '#'},  {0xDB, true, '#'},  {0xFE, true, '#'},   {0xD5, true, 'i'},
      {0xF2, true, '_'},  {0x80, false, 'E'}, {0x93, false, '"'}, {0x92, false, '\''}, {0x96, false, '-'},
      {0x85, false, '.'}, {0x8A, false, 'S'}, {0x9F, false, 'Y'}, {0x81, false, '?'},
  };
  for (const Case& c : cases) {
    uint8_t got = c.oemToAnsi ? oemToAnsiChar(c.from) : ansiToOemChar(c.from);
    EXPECT_EQ(got, c.to) << std::hex << int(c.from);
  }
}

// Every byte of both code pages is a character that comes back as the same byte; 1252's five
// undefined bytes read as '?' and their code points are no characters of 1252.
TEST(CodePages, EveryByteMakesTheRoundTripThroughUnicode) {
  const int undefined1252[] = {0x81, 0x8D, 0x8F, 0x90, 0x9D};
  for (int b = 0; b < 256; ++b) {
    uint8_t back = 0;
    ASSERT_TRUE(cp850FromUnicode(unicodeFromCp850(static_cast<uint8_t>(b)), &back)) << b;
    EXPECT_EQ(back, b);
    bool defined = std::find(std::begin(undefined1252), std::end(undefined1252), b) == std::end(undefined1252);
    uint32_t code = unicodeFromCp1252(static_cast<uint8_t>(b));
    if (!defined) {
      EXPECT_EQ(code, uint32_t{'?'}) << b;
      EXPECT_FALSE(cp1252FromUnicode(static_cast<uint32_t>(b), &back)) << b;
      continue;
    }
    ASSERT_TRUE(cp1252FromUnicode(code, &back)) << b;
    EXPECT_EQ(back, b);
  }
  struct Case {
    uint8_t byte;
    uint32_t cp1252, cp850;
  } cases[] = {
      {0x80, 0x20AC, 0x00C7}, {0x93, 0x201C, 0x00F4}, {0x9F, 0x0178, 0x0192}, {0xB3, 0x00B3, 0x2502},
      {0xD5, 0x00D5, 0x0131}, {0xE1, 0x00E1, 0x00DF}, {0xE7, 0x00E7, 0x00FE}, {0x41, 'A', 'A'},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(unicodeFromCp1252(c.byte), c.cp1252) << int(c.byte);
    EXPECT_EQ(unicodeFromCp850(c.byte), c.cp850) << int(c.byte);
  }
  uint8_t byte = 0;
  EXPECT_FALSE(cp1252FromUnicode(0x0151, &byte));  // ő
  EXPECT_FALSE(cp850FromUnicode(0x20AC, &byte));   // €
}

// Well-formed UTF-8 only: no overlong form, no surrogate, nothing past U+10FFFF; a character cut by the
// end of what is there is told from one that can never be.
TEST(Utf8, ReadsWellFormedCharactersOnly) {
  struct Case {
    std::string bytes;
    int length;  // what getUtf8 gives for the whole of bytes
    uint32_t code;
  } cases[] = {
      {"a", 1, 'a'},
      {"\x7f", 1, 0x7F},
      {"\xc2\x80", 2, 0x80},
      {"\xc3\xa1!", 2, 0xE1},
      {"\xdf\xbf", 2, 0x7FF},
      {"\xe0\xa0\x80", 3, 0x800},
      {"\xe2\x82\xac", 3, 0x20AC},
      {"\xed\x9f\xbf", 3, 0xD7FF},
      {"\xef\xbf\xbf", 3, 0xFFFF},
      {"\xf0\x90\x80\x80", 4, 0x10000},
      {"\xf4\x8f\xbf\xbf", 4, 0x10FFFF},
      {"\xc0\x80", 0, 0},          // overlong NUL
      {"\xc1\xbf", 0, 0},          // overlong
      {"\xe0\x9f\xbf", 0, 0},      // overlong
      {"\xf0\x8f\xbf\xbf", 0, 0},  // overlong
      {"\xed\xa0\x80", 0, 0},      // a surrogate
      {"\xf4\x90\x80\x80", 0, 0},  // past U+10FFFF
      {"\xf5\x80\x80\x80", 0, 0},
      {"\x80", 0, 0},  // a continuation byte alone
      {"\xc3"
       "a",
       0, 0},  // a lead byte without its continuation
      {std::string("\xe2\x82\0", 3), 0, 0},
      {"\xc3", -1, 0},  // cut by the end: more bytes could complete it
      {"\xe2\x82", -1, 0},
      {"\xf0\x9f\x98", -1, 0},
      {"", -1, 0},
  };
  for (const Case& c : cases) {
    uint32_t code = 0;
    EXPECT_EQ(getUtf8(c.bytes.data(), static_cast<int>(c.bytes.size()), &code), c.length) << c.bytes;
    if (c.length > 0) {
      EXPECT_EQ(code, c.code) << c.bytes;
    }
  }
}

TEST(Utf8, EveryCharacterWrittenReadsBack) {
  for (uint32_t code = 0; code <= 0x10FFFF; ++code) {
    if (code >= 0xD800 && code <= 0xDFFF) continue;
    char bytes[utf8MaxBytes];
    int n = putUtf8(code, bytes, utf8MaxBytes);
    ASSERT_EQ(n, code < 0x80 ? 1 : code < 0x800 ? 2 : code < 0x10000 ? 3 : 4) << code;
    uint32_t back = 0;
    ASSERT_EQ(getUtf8(bytes, n, &back), n) << code;
    ASSERT_EQ(back, code);
    if (n > 1) {
      ASSERT_EQ(getUtf8(bytes, n - 1, &back), -1) << code;  // one byte short
    }
  }
  char bytes[utf8MaxBytes] = {'x', 'x', 'x', 'x'};
  EXPECT_EQ(putUtf8(0x20AC, bytes, 2), 0);  // no room: nothing written
  EXPECT_EQ(bytes[0], 'x');
  EXPECT_EQ(putUtf8(0xD800, bytes, utf8MaxBytes), 3);  // a surrogate is written as U+FFFD
  EXPECT_EQ(std::string(bytes, 3), "\xef\xbf\xbd");
}

}  // namespace
