// The window itself: made on first use, its size, painting from the paint rectangle, the choice of
// scrolling, and the wave device's notices.
#include "tests/console/consoletest.h"

namespace {

using WindowTest = ConsoleTest;

TEST_F(WindowTest, TheWindowAppearsWithTheFirstOutputTitledWithTheProgramPath) {
  EXPECT_FALSE(consoleWindowExists());
  EXPECT_EQ(consoleWindow(), 0u);
  EXPECT_FALSE(simWindowVisible());
  writeLine("Programa");
  EXPECT_TRUE(consoleWindowExists());
  EXPECT_NE(consoleWindow(), 0u);
  EXPECT_TRUE(simWindowVisible());
  char path[consoleTitleBytes];
  GetModuleFileName(platformInstance(), path, sizeof path);
  OemToAnsi(path, path);
  EXPECT_TRUE(traceHas(std::string("title ") + path)) << traceText();
  EXPECT_STRNE(path, "");
}

// The sim host's fixed font has cells of 8 x 16 pixels on a 640 x 480 screen.
TEST_F(WindowTest, TheWindowFitsTheCellsAndItsLimitsFollowTheFont) {
  writeBytes("");
  const int frame = GetSystemMetrics(SM_CXFRAME);
  const int caption = GetSystemMetrics(SM_CYCAPTION);
  RECT client;
  GetClientRect(consoleWindow(), &client);
  EXPECT_EQ(client.right - client.left, 80 * 8);
  EXPECT_EQ(client.bottom - client.top, 25 * 16);

  MINMAXINFO limits{};
  limits.ptMaxPosition = POINT{-7, -9};
  SendMessage(consoleWindow(), WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
  EXPECT_EQ(limits.ptMaxSize.x, 640 + 2 * frame);
  EXPECT_EQ(limits.ptMaxSize.y, 400 + caption + 2 * frame);
  EXPECT_EQ(limits.ptMaxTrackSize.x, limits.ptMaxSize.x);
  EXPECT_EQ(limits.ptMaxTrackSize.y, limits.ptMaxSize.y);
  EXPECT_EQ(limits.ptMinTrackSize.x, 16 * 8 + 2 * frame);
  EXPECT_EQ(limits.ptMinTrackSize.y, 4 * 16 + 2 * frame + caption);
  EXPECT_EQ(limits.ptMaxPosition.x, -7);
  EXPECT_EQ(limits.ptMaxPosition.y, -9);
}

TEST_F(WindowTest, PaintingDrawsTheCellsTheRectangleTouches) {
  for (int row = 1; row <= 4; ++row) writeBytes("abcdefgh\r\n");
  simResetForTest();  // the host forgets its picture
  // Pixels 12..12 across and 20..32 down touch column 2 of rows 2 and 3.
  RECT part{12, 20, 13, 33};
  InvalidateRect(consoleWindow(), &part, FALSE);
  UpdateWindow(consoleWindow());
  for (int row = 1; row <= 4; ++row) {
    for (int column = 1; column <= 8; ++column) {
      bool touched = column == 2 && (row == 2 || row == 3);
      EXPECT_EQ(simScreenChar(column, row), touched ? 'b' : ' ') << "column " << column << ", row " << row;
    }
  }
  platformPostRepaint();
  pumpMessages();
  expectScreenShowsCells();
}

// A write draws the cells it changed and no others: the rest of the host's forgotten picture stays
// blank.
TEST_F(WindowTest, AWriteRedrawsOnlyTheCellsItChanged) {
  writeBytes("0123456789\r\nsecond row");
  simResetForTest();
  moveCursor(4, 1);
  writeBytes("ab");
  EXPECT_EQ(screenRow(1), "   ab");
  EXPECT_EQ(screenRow(2), "");
  EXPECT_EQ(cellRow(1), "012ab56789");
}

// The pixel copy moves what is on the screen; a repaint draws the cells. With the host's picture
// forgotten, the two leave different screens, which tells which one ran.
TEST_F(WindowTest, SlowScrollCopiesPixelsOnlyWhenChosenAndActive) {
  struct Case {
    const char* lento;
    bool focused;
    bool pixelCopy;
  } cases[] = {{"S", true, true}, {"NAO", true, false}, {"S", false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "LENTO=" << c.lento << (c.focused ? " active" : " inactive"));
    resetPlatformAndSim();
    resetConsoleForTest();
    initConsole();
    ASSERT_TRUE(writeSettings(std::string("[VIDEO]\nLENTO=") + c.lento + "\n"));
    for (int row = 1; row <= 25; ++row) {
      moveCursor(1, static_cast<int16_t>(row));
      writeBytes("row " + std::to_string(row));
    }
    if (!c.focused) {
      platformPostFocus(false);
      pumpMessages();
    }
    simResetForTest();
    writeBytes("\n");
    EXPECT_EQ(cellRow(1), "row 2");
    if (c.pixelCopy) {
      EXPECT_EQ(screenRow(1), "");
      EXPECT_EQ(screenRow(23), "");
    } else {
      expectScreenShowsCells();
    }
  }
}

HWND doneWindow = 0;
WPARAM doneDevice = 0;
LPARAM doneHeader = 0;
int doneCount = 0;
void noteDone(HWND window, WPARAM device, LPARAM header) {
  doneWindow = window;
  doneDevice = device;
  doneHeader = header;
  ++doneCount;
}

TEST_F(WindowTest, WaveNoticesReachTheInstalledHandler) {
  writeBytes("");
  PostMessage(consoleWindow(), MM_WOM_DONE, 5, 77);
  pumpMessages();
  EXPECT_EQ(doneCount, 0);
  installWaveDoneHandler(noteDone);
  PostMessage(consoleWindow(), MM_WOM_DONE, 6, 0x12345678);
  EXPECT_FALSE(keyPressed());
  EXPECT_EQ(doneCount, 1);
  EXPECT_EQ(doneWindow, consoleWindow());
  EXPECT_EQ(doneDevice, 6u);
  EXPECT_EQ(doneHeader, 0x12345678);
}

}  // namespace
