// Writing and scrolling: the cells and the drawn screen after sequences of writes.
#include "tests/console/consoletest.h"

namespace {

using ScreenTest = ConsoleTest;

// One sequence of writes and what it must leave. The function pointer takes lambdas without
// captures, so a case acts on the one console through the free functions.
struct WriteCase {
  const char* name;
  void (*run)();
  std::vector<std::pair<int, std::string>> rows;  // rows that must hold this text; others are blank
  int column, row;                                // the cursor afterwards
};

TEST_F(ScreenTest, WritesLeaveTheExpectedCellsAndCursor) {
  const WriteCase cases[] = {
      {"carriage return writes over the row", [] { writeBytes("AB\rx"); }, {{1, "xB"}}, 2, 1},
      {"carriage return in a write that began mid-row",
       [] {
         writeBytes("abc");
         // This write starts in column 4, but its carriage return goes to column 1 of the row, so
         // z replaces the a.
         writeBytes("XY\rz");
       },
       {{1, "zbcXY"}},
       2,
       1},
      {"line feed keeps the column", [] { writeBytes("abcdefghi\nZ"); }, {{1, "abcdefghi"}, {2, "         Z"}}, 11, 2},
      {"CR LF goes to column 1 of the next row", [] { writeBytes("abc\r\nd"); }, {{1, "abc"}, {2, "d"}}, 2, 2},
      {"backspace blanks the cell it moves to", [] { writeBytes("abc\b\bX"); }, {{1, "aX"}}, 3, 1},
      {"backspace after a line feed blanks a cell of the new row",
       [] {
         moveCursor(1, 2);
         writeBytes("12345");
         moveCursor(1, 1);
         // The line feed leaves the cursor in column 4 of row 2; the two backspaces then blank
         // columns 3 and 2 of 12345, not the abc above.
         writeBytes("abc\n\b\b");
       },
       {{1, "abc"}, {2, "1  45"}},
       2,
       2},
      {"backspace at column 1 does nothing", [] { writeBytes("\bA\r\b"); }, {{1, "A"}}, 1, 1},
      {"backspace right after a wrap does nothing",
       [] { writeBytes(std::string(80, 'w') + "\b"); },
       {{1, std::string(80, 'w')}},
       1,
       2},
      {"TAB and other control bytes are dropped",
       [] {
         // The length 10 is passed because the bytes include a zero, where a plain C string would
         // end. The literal is split so that b and c are not read as hex digits of the escapes
         // before them. Byte 7F is drawn like a letter, which makes four cells.
         writeBytes(
             std::string("a\t\x01\x1b\x0c\x1a\x7f"
                         "b\x00"
                         "c",
                         10));
       },
       {{1,
         "a\x7f"
         "bc"}},
       5,
       1},
      {"the 80th character wraps to the next row",
       [] { writeBytes(std::string(79, 'a') + "BC"); },
       {{1, std::string(79, 'a') + "B"}, {2, "C"}},
       2,
       2},
      {"the wrap on row 25 scrolls",
       [] {
         writeBytes("gone\r\nkept");
         moveCursor(1, 25);
         writeBytes(std::string(80, 'z'));
       },
       {{1, "kept"}, {24, std::string(80, 'z')}},
       1,
       25},
      {"line feed on row 25 scrolls and keeps the column",
       [] {
         writeBytes("gone");
         moveCursor(5, 25);
         writeBytes("last\n");
       },
       {{24, "    last"}},
       9,
       25},
      {"moveCursor clamps to the screen",
       [] {
         moveCursor(0, 0);
         writeBytes("A");
         moveCursor(200, 30);
         // Q lands in column 80 of row 25, wraps and scrolls the screen: it ends on row 24, and
         // the A on row 1 is gone.
         writeBytes("Q");
       },
       {{24, std::string(79, ' ') + "Q"}},
       1,
       25},
      {"column 80 takes one character, then wraps",
       [] {
         moveCursor(80, 3);
         writeBytes("xy");
       },
       {{3, std::string(79, ' ') + "x"}, {4, "y"}},
       2,
       4},
  };
  for (const WriteCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Clearing also homes the cursor, so a case does not start where the one before it stopped.
    clearConsole();
    c.run();
    // Rows a case does not list are compared with the empty string, which catches stray characters
    // and a scroll too many.
    for (int row = 1; row <= consoleRows; ++row) {
      std::string expected;
      for (const auto& r : c.rows) {
        if (r.first == row) expected = r.second;
      }
      EXPECT_EQ(cellRow(row), expected) << "row " << row;
    }
    EXPECT_EQ(cursorColumn(), c.column);
    EXPECT_EQ(cursorRow(), c.row);
    expectScreenShowsCells();
  }
}

TEST_F(ScreenTest, BellRingsAndWritesNothing) {
  writeBytes("a\ab");
  EXPECT_TRUE(traceHas("bell"));
  EXPECT_EQ(cellRow(1), "ab");
}

TEST_F(ScreenTest, ClearBlanksEveryCellWithTheTextAttribute) {
  // The settings must be in place before the first write, which makes the window and reads them.
  // Attribute 0x65 is background 6 in the high four bits and text colour 5 in the low four.
  ASSERT_TRUE(writeSettings("[VIDEO]\nCORFUNDO=6\nCORLETRA=5\n"));
  writeBytes("something");
  clearConsole();
  EXPECT_EQ(consoleTextAttribute(), 0x65);
  for (int row = 1; row <= consoleRows; ++row) {
    for (int column = 1; column <= consoleColumns; ++column) {
      ASSERT_EQ(consoleCharAt(column, row), ' ');
      ASSERT_EQ(consoleAttributeAt(column, row), 0x65);
    }
  }
  EXPECT_EQ(cursorColumn(), 1);
  EXPECT_EQ(cursorRow(), 1);
  writeBytes("ok");
  // Index 6 is the brownish (100, 64, 64), index 5 uses 192 for its red and blue.
  EXPECT_EQ(simScreenBackground(1, 1), RGB(100, 64, 64));
  EXPECT_EQ(simScreenForeground(1, 1), RGB(192, 0, 192));
  EXPECT_EQ(simScreenBackground(80, 25), RGB(100, 64, 64));
  expectScreenShowsCells();
}

// Scrolls with and without the pixel copy; the new last row must be blank in the text colours,
// everything else moved up, whichever way the window is brought up to date.
TEST_F(ScreenTest, ScrollingShowsTheCellsWithAndWithoutPixelCopy) {
  for (const char* lento : {"NAO", "S"}) {
    SCOPED_TRACE(lento);
    resetPlatformAndSim();
    resetConsoleForTest();
    initConsole();
    ASSERT_TRUE(writeSettings(std::string("[VIDEO]\nLENTO=") + lento + "\nCORFUNDO=1\nCORLETRA=14\n"));
    clearConsole();
    EXPECT_EQ(consoleSlowScroll(), lento[0] == 'S');
    for (int i = 1; i <= 27; ++i) {
      writeBytes("line " + std::to_string(i));
      if (i % 3 == 0) writeBytes("\x07");
      writeBytes("\r\n");
    }
    writeBytes("tail");
    EXPECT_EQ(cellRow(1), "line 4");
    EXPECT_EQ(cellRow(24), "line 27");
    EXPECT_EQ(cellRow(25), "tail");
    // Nothing was written in column 80 of row 25, so this checks the blank the last scroll brought
    // in: background 1, text colour 14.
    EXPECT_EQ(consoleAttributeAt(80, 25), 0x1E);
    EXPECT_EQ(simScreenBackground(80, 25), RGB(0, 0, 255));
    expectScreenShowsCells();
  }
}

}  // namespace
