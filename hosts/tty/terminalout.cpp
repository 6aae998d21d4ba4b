/*
 * Turns the program's 0x00BBGGRR colours and single-byte text into what a terminal accepts. The
 * environment picks a colour depth once; formatColours then sends each colour pair through as it
 * is, through the 256-colour search or through the 16-colour one. Both searches share one distance
 * measure and keep the lowest index on a tie. Nothing here holds state, so callers decide when a
 * sequence needs sending again.
 */
#include "hosts/tty/terminalout.h"

#include <cstdio>
#include <cstring>

namespace {

struct Rgb {
  int r, g, b;
};

// Red is the low byte and the top byte is ignored: 0x00ff8000 gives r 0, g 128, b 255.
Rgb rgbOf(uint32_t colour) {
  return Rgb{static_cast<int>(colour & 0xff), static_cast<int>((colour >> 8) & 0xff),
             static_cast<int>((colour >> 16) & 0xff)};
}

// Left squared, since only the order matters; the largest value, 9 * 255 * 255 = 585225, fits an
// int.
int distance(Rgb a, Rgb b) {
  int dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b;
  return 2 * dr * dr + 4 * dg * dg + 3 * db * db;  // green weighs most, as the eye sees it
}

// xterm's default 16 colours.
const Rgb ansi16[16] = {
    {0, 0, 0},     {205, 0, 0},     {0, 205, 0},     {205, 205, 0},   {0, 0, 238}, {205, 0, 205},
    {0, 205, 205}, {229, 229, 229}, {127, 127, 127}, {255, 0, 0},     {0, 255, 0}, {255, 255, 0},
    {92, 92, 255}, {255, 0, 255},   {0, 255, 255},   {255, 255, 255},
};

// The console's palette and the ANSI colour of the same name.
struct NamedColour {
  Rgb rgb;
  int ansi;
};
const NamedColour consoleColours[16] = {
    {{0, 0, 0}, 0},       {{0, 0, 255}, 4},      {{0, 255, 0}, 2},      {{0, 255, 255}, 6},
    {{255, 0, 0}, 1},     {{192, 0, 192}, 5},    {{100, 64, 64}, 3},    {{192, 192, 192}, 7},
    {{128, 128, 128}, 8}, {{128, 128, 255}, 12}, {{128, 255, 128}, 10}, {{128, 255, 255}, 14},
    {{255, 128, 128}, 9}, {{255, 128, 255}, 13}, {{255, 255, 0}, 11},   {{255, 255, 255}, 15},
};

const int cubeLevels[6] = {0, 95, 135, 175, 215, 255};

// Takes 16 to 255 only; a lower index would read before cubeLevels. 208 gives i = 192, digits 5,
// 2, 0 and so {255, 135, 0}.
Rgb xterm256(int index) {
  if (index >= 232) {
    int v = 8 + 10 * (index - 232);
    return Rgb{v, v, v};
  }
  int i = index - 16;
  return Rgb{cubeLevels[i / 36], cubeLevels[(i / 6) % 6], cubeLevels[i % 6]};
}

bool names256(const char* term) { return term != nullptr && std::strstr(term, "256") != nullptr; }

}  // namespace

TtyColourDepth colourDepthFromEnvironment(const char* colorterm, const char* term) {
  if (colorterm != nullptr && (std::strcmp(colorterm, "truecolor") == 0 || std::strcmp(colorterm, "24bit") == 0)) {
    return TtyColourDepth::trueColour;
  }
  return names256(term) ? TtyColourDepth::colours256 : TtyColourDepth::colours16;
}

// 0x00c0c0c0 gives 250: grey 188 is closer than cube level 175 or 215.
int nearestXterm256(uint32_t colour) {
  Rgb want = rgbOf(colour);
  int best = 16, bestDistance = distance(want, xterm256(16));
  for (int i = 17; i < 256; ++i) {
    int d = distance(want, xterm256(i));
    if (d < bestDistance) {
      best = i;
      bestDistance = d;
    }
  }
  return best;
}

int nearestAnsi16(uint32_t colour) {
  Rgb want = rgbOf(colour);
  // Exact matches come first because distance would lose the name: {100, 64, 64} is nearest to
  // grey 8, yet must give 3.
  for (const NamedColour& c : consoleColours) {
    if (c.rgb.r == want.r && c.rgb.g == want.g && c.rgb.b == want.b) return c.ansi;
  }
  int best = 0, bestDistance = distance(want, ansi16[0]);
  for (int i = 1; i < 16; ++i) {
    int d = distance(want, ansi16[i]);
    if (d < bestDistance) {
      best = i;
      bestDistance = d;
    }
  }
  return best;
}

int formatColours(char out[sgrBytes], TtyColourDepth depth, uint32_t fg, uint32_t bg) {
  int n = 0;
  if (depth == TtyColourDepth::trueColour) {
    Rgb f = rgbOf(fg), b = rgbOf(bg);
    n = std::snprintf(out, sgrBytes, "\x1b[38;2;%d;%d;%d;48;2;%d;%d;%dm", f.r, f.g, f.b, b.r, b.g, b.b);
  } else if (depth == TtyColourDepth::colours256) {
    n = std::snprintf(out, sgrBytes, "\x1b[38;5;%d;48;5;%dm", nearestXterm256(fg), nearestXterm256(bg));
  } else {
    int f = nearestAnsi16(fg), b = nearestAnsi16(bg);
    // Bright colours have their own code ranges: 12 is 94 as foreground and 104 as background.
    n = std::snprintf(out, sgrBytes, "\x1b[%d;%dm", f < 8 ? 30 + f : 90 + f - 8, b < 8 ? 40 + b : 100 + b - 8);
  }
  // A failed or truncated sequence counts as length 0, so no partial escape is sent.
  return n > 0 && n < sgrBytes ? n : 0;
}

int latin1ToUtf8(uint8_t byte, char out[utf8MaxBytes]) {
  uint32_t code = byte < 32 || byte == 127 ? '?' : unicodeFromCp1252(byte);
  return putUtf8(code, out, utf8MaxBytes);
}
