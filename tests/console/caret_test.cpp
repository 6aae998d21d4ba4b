// The caret is visible exactly while readKey waits and the window has the focus, under the cursor.
#include "tests/console/consoletest.h"

namespace {

using CaretTest = ConsoleTest;

struct CaretSeen {
  bool visible;
  int column, row;
};
std::vector<CaretSeen> seen;

// Timer procedures run inside readKey's wait: each looks at the caret, then changes the focus.
void lookAtCaret(HWND window, UINT, UINT id, DWORD) {
  KillTimer(window, id);
  CaretSeen s{};
  s.visible = simCaret(&s.column, &s.row);
  seen.push_back(s);
  if (id == 1) platformPostFocus(false);
  if (id == 2) platformPostFocus(true);
}

TEST_F(CaretTest, ShownWhileWaitingWithTheFocus) {
  writeBytes("abc\r\nde");
  int column = 0, row = 0;
  EXPECT_FALSE(simCaret(&column, &row));
  seen.clear();
  using TimerProc = void (*)(HWND, UINT, UINT, DWORD);
  TimerProc probe = lookAtCaret;
  SetTimer(consoleWindow(), 1, 50, reinterpret_cast<void*>(probe));
  SetTimer(consoleWindow(), 2, 100, reinterpret_cast<void*>(probe));
  SetTimer(consoleWindow(), 3, 150, reinterpret_cast<void*>(probe));
  loadScript("wait 300\ntype k");
  EXPECT_EQ(readKey(), 'k');
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_TRUE(seen[0].visible);
  EXPECT_EQ(seen[0].column, 3);
  EXPECT_EQ(seen[0].row, 2);
  EXPECT_FALSE(seen[1].visible) << "the window lost the focus";
  EXPECT_TRUE(seen[2].visible) << "the focus came back while still waiting";
  EXPECT_EQ(seen[2].column, 3);
  EXPECT_FALSE(simCaret(&column, &row)) << "readKey has returned";

  // Focus changes while no readKey waits leave the caret hidden, and a key already waiting is read
  // without it.
  seen.clear();
  loadScript("wait 1\ntype q");
  delayMs(20);
  platformPostFocus(false);
  platformPostFocus(true);
  EXPECT_EQ(readKey(), 'q');
  EXPECT_FALSE(simCaret(&column, &row));
}

}  // namespace
