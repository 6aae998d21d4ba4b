// The message box the window host draws inside its own window: its lines laid out in character cells
// over the 80 x 25 grid, in the console's own font. Layout only, no SDL: window.cpp paints it.
#pragma once

constexpr int boxLinesLimit = 25;        // lines of a box: no more than the grid has rows
constexpr int boxColumnsLimit = 80;      // cells of a box's line: no more than the grid has columns
constexpr int boxTextColumnsLimit = 60;  // a longer text is folded at this width
constexpr const char* boxButtonText = "OK";
constexpr int boxButtonCells = 8;  // the button's cells, its text centred in them

enum class BoxLineKind { caption, body, button };

struct BoxLine {
  BoxLineKind kind;
  int textColumn;                  // the text's first cell, counted from the box's left edge
  char text[boxColumnsLimit + 1];  // Latin-1, NUL-terminated, no control characters
};

struct BoxLayout {
  int left, top;  // the box's first cell in the grid, from 0
  int width;      // cells of every line
  int lineCount;
  BoxLine lines[boxLinesLimit];
};

// Lays out a box with caption and text (Latin-1, either may be empty) centred in the part of the grid
// the window shows (columns x rows cells, at least 1 x 1): the caption line, the text folded at blanks
// to fit (CR, LF and CR LF break lines; other control characters are blanks; a word longer than a line
// is cut), and the line with the button, with blank lines between them. Text that does not fit the
// rows is left out, the caption and the button never; a caption too long for the box is cut.
void layoutMessageBox(const char* caption, const char* text, int columns, int rows, BoxLayout* layout);
