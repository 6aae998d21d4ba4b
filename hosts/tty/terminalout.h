// What the terminal host writes: colours in the terminal's depth and Windows Latin-1 text as UTF-8.
#pragma once
#include <cstdint>

#include "platform/codepage.h"

enum class TtyColourDepth { colours16, colours256, trueColour };

// The depth from the environment: COLORTERM truecolor or 24bit, else TERM naming 256 colours, else 16.
TtyColourDepth colourDepthFromEnvironment(const char* colorterm, const char* term);

// Nearest entry of the xterm 256-colour palette's cube and grey ramp (16..255) to 0x00BBGGRR.
int nearestXterm256(uint32_t colour);
// The ANSI colour (0..15, 8..15 bright) for 0x00BBGGRR: the console's own 16 colours by their names
// (blue to blue, brown to dark yellow, light grey to white), anything else by nearest distance.
int nearestAnsi16(uint32_t colour);

constexpr int sgrBytes = 48;  // the longest colour sequence, NUL included
// Writes the SGR sequence that selects foreground and background; returns its length.
int formatColours(char out[sgrBytes], TtyColourDepth depth, uint32_t fg, uint32_t bg);

// Appends the UTF-8 form of a Windows Latin-1 byte; control bytes and undefined bytes become '?', so
// nothing from the program's text can act on the terminal. Returns the number of bytes (1 to 3).
int latin1ToUtf8(uint8_t byte, char out[utf8MaxBytes]);
