// Code pages 850 and 1252: what both have goes back and forth unchanged; the rest gets its look-alike.
#include <cstring>

#include <gtest/gtest.h>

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
  const char* ansi = "\xe1\xe0\xe2\xe3\xe9\xea\xed\xf3\xf4\xf5\xfa\xfc\xe7\xc1\xc0\xc2\xc3\xc9\xca\xcd\xd3\xd4\xd5\xda\xdc\xc7";
  const char* oem = "\xa0\x85\x83\xc6\x82\x88\xa1\xa2\x93\xe4\xa3\x81\x87\xb5\xb7\xb6\xc7\x90\xd2\xd6\xe0\xe2\xe5\xe9\x9a\x80";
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
      {0xB3, true, '|'},  {0xBA, true, '|'},  {0xC4, true, '-'},  {0xCD, true, '-'},
      {0xDA, true, '+'},  {0xCE, true, '+'},  {0xB0, true, '#'},  {0xDB, true, '#'},
      {0xFE, true, '#'},  {0xD5, true, 'i'},  {0xF2, true, '_'},
      {0x80, false, 'E'}, {0x93, false, '"'}, {0x92, false, '\''}, {0x96, false, '-'},
      {0x85, false, '.'}, {0x8A, false, 'S'}, {0x9F, false, 'Y'}, {0x81, false, '?'},
  };
  for (const Case& c : cases) {
    uint8_t got = c.oemToAnsi ? oemToAnsiChar(c.from) : ansiToOemChar(c.from);
    EXPECT_EQ(got, c.to) << std::hex << int(c.from);
  }
}

}  // namespace
