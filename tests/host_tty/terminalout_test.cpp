/*
 * Checks the terminal host's output helpers as pure functions, with no terminal involved. Colour
 * depth comes from two environment strings passed in as arguments, and that depth then selects
 * which form of escape sequence a foreground and background pair is written in. Text goes byte by
 * byte from code page 1252 to UTF-8. The formatting and text helpers return a length, and the
 * tests build their strings from it.
 */
#include "hosts/tty/terminalout.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/platform.h"

namespace {

TEST(TtyOutput, ColourDepthFromTheEnvironment) {
  EXPECT_EQ(colourDepthFromEnvironment("truecolor", "xterm"), TtyColourDepth::trueColour);
  EXPECT_EQ(colourDepthFromEnvironment("24bit", "screen"), TtyColourDepth::trueColour);
  EXPECT_EQ(colourDepthFromEnvironment(nullptr, "tmux-256color"), TtyColourDepth::colours256);
  // An unrecognised first value does not count as true colour; the terminal name then decides.
  EXPECT_EQ(colourDepthFromEnvironment("yes", "xterm-256color"), TtyColourDepth::colours256);
  EXPECT_EQ(colourDepthFromEnvironment(nullptr, "xterm"), TtyColourDepth::colours16);
  EXPECT_EQ(colourDepthFromEnvironment(nullptr, nullptr), TtyColourDepth::colours16);
}

// The console's sixteen colours, in its own order, and the ANSI colours a 16-colour terminal shows.
TEST(TtyOutput, ConsolePaletteInSixteenColours) {
  const COLORREF palette[16] = {
      RGB(0, 0, 0),       RGB(0, 0, 255),     RGB(0, 255, 0),     RGB(0, 255, 255),
      RGB(255, 0, 0),     RGB(192, 0, 192),   RGB(100, 64, 64),   RGB(192, 192, 192),
      RGB(128, 128, 128), RGB(128, 128, 255), RGB(128, 255, 128), RGB(128, 255, 255),
      RGB(255, 128, 128), RGB(255, 128, 255), RGB(255, 255, 0),   RGB(255, 255, 255),
  };
  // Console indexes hold blue in bit 0 and red in bit 2, ANSI the reverse, so 1 becomes 4 and 12
  // becomes 9. Entry 6, a dark reddish grey, still maps to 3 by position.
  const int ansi[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
  for (int i = 0; i < 16; ++i) EXPECT_EQ(nearestAnsi16(palette[i]), ansi[i]) << "colour " << i;
  EXPECT_EQ(nearestAnsi16(RGB(10, 0, 200)), 4);  // not the palette's: nearest
}

TEST(TtyOutput, SequencesInEachDepth) {
  char s[sgrBytes];
  int n = formatColours(s, TtyColourDepth::trueColour, RGB(192, 192, 192), RGB(100, 64, 64));
  EXPECT_EQ(std::string(s, n), "\x1b[38;2;192;192;192;48;2;100;64;64m");
  n = formatColours(s, TtyColourDepth::colours256, RGB(0, 0, 255), RGB(192, 192, 192));
  // Cube index 16 + 36*0 + 6*0 + 5 = 21; ramp index 232 + 18 = 250, whose grey is 8 + 10*18 = 188.
  EXPECT_EQ(std::string(s, n), "\x1b[38;5;21;48;5;250m");  // the cube's pure blue, the ramp's 188 grey
  n = formatColours(s, TtyColourDepth::colours16, RGB(255, 255, 255), RGB(0, 0, 255));
  EXPECT_EQ(std::string(s, n), "\x1b[97;44m");
}

TEST(TtyOutput, TextBecomesUtf8AndNeverControls) {
  struct Case {
    uint8_t byte;
    std::string utf8;
  };
  // 0x9b is a control in Latin-1 but a printable quotation mark in 1252, so it is converted, while
  // 0x81 has no 1252 character and becomes '?'.
  const Case cases[] = {{'a', "a"},  {0xe1, "\xc3\xa1"}, {0xc7, "\xc3\x87"}, {0x80, "\xe2\x82\xac"},
                        {0x1b, "?"}, {0x07, "?"},        {0x7f, "?"},        {0x9b, "\xe2\x80\xba"},
                        {0x81, "?"}};
  for (const Case& c : cases) {
    char out[4];
    int n = latin1ToUtf8(c.byte, out);
    EXPECT_EQ(std::string(out, n), c.utf8) << int(c.byte);
  }
}

}  // namespace
