// The message rules the console relies on, on the sim host.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "hosts/sim/sim.h"
#include "platform/host.h"
#include "platform/platform.h"
#include "tests/support/support.h"

namespace {

struct Seen {
  UINT message;
  WPARAM wParam;
  bool shift, ctrl, alt;
};
std::vector<Seen> seen;
int paints = 0;

LRESULT testProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_CHAR:
    case WM_SYSCHAR:
    case WM_TIMER:
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_DESTROY:
    case WM_CREATE:
    case WM_GETMINMAXINFO:
    case MM_WOM_DONE:
      seen.push_back(
          Seen{msg, wParam, GetKeyState(VK_SHIFT) < 0, GetKeyState(VK_CONTROL) < 0, GetKeyState(VK_MENU) < 0});
      break;
    case WM_PAINT: {
      ++paints;
      PAINTSTRUCT ps;
      BeginPaint(hwnd, &ps);
      EndPaint(hwnd, &ps);
      return 0;
    }
    default: break;
  }
  if (msg == WM_DESTROY) PostQuitMessage(7);
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

class Messages : public testing::Test {
 protected:
  void SetUp() override {
    resetPlatformAndSim();
    seen.clear();
    paints = 0;
    WNDCLASS wc{};
    wc.lpfnWndProc = testProc;
    wc.lpszClassName = "TestWin";
    wc.hbrBackground = GetStockObject(BLACK_BRUSH);
    RegisterClass(&wc);  // stays registered across tests of the process
    hwnd = CreateWindow("TestWin", "t", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                        0, 0, platformInstance(), nullptr);
    ASSERT_NE(hwnd, 0u);
    ShowWindow(hwnd, SW_SHOWNORMAL);
    UpdateWindow(hwnd);
    seen.clear();
    paints = 0;
  }
  // Dispatches everything waiting, as the console's pump does; false once WM_QUIT was taken.
  bool pump() {
    MSG m;
    while (PeekMessage(&m, 0, 0, 0, PM_REMOVE)) {
      if (m.message == WM_QUIT) return false;
      TranslateMessage(&m);
      DispatchMessage(&m);
    }
    return true;
  }
  std::vector<UINT> messages() const {
    std::vector<UINT> out;
    for (const Seen& s : seen) out.push_back(s.message);
    return out;
  }
  HWND hwnd = 0;
};

TEST_F(Messages, CreateWindowSendsLimitsThenCreateDuringTheCall) {
  seen.clear();
  HWND second = CreateWindow("TestWin", "x", 0, 0, 0, 100, 100, 0, 0, 0, nullptr);
  ASSERT_NE(second, 0u);
  ASSERT_GE(seen.size(), 2u);
  EXPECT_EQ(seen[0].message, WM_GETMINMAXINFO);
  EXPECT_EQ(seen[1].message, WM_CREATE);
  DestroyWindow(second);
}

TEST_F(Messages, CharacterFollowsItsKeyDownAndCarriesTheModifiers) {
  // Two keys already waiting: each character must come right after its own key-down.
  platformPostKey('A', true, hostShift, 'A');
  platformPostKey('A', false, hostShift, 0);
  platformPostKey('B', true, 0, 'b');
  platformPostKey('B', false, 0, 0);
  pump();
  ASSERT_EQ(messages(), (std::vector<UINT>{WM_KEYDOWN, WM_CHAR, WM_KEYDOWN, WM_CHAR}));
  EXPECT_EQ(seen[1].wParam, static_cast<WPARAM>('A'));
  EXPECT_TRUE(seen[1].shift);
  EXPECT_EQ(seen[3].wParam, static_cast<WPARAM>('b'));
  EXPECT_FALSE(seen[3].shift);  // the state of the message last taken, not of the newest key
}

TEST_F(Messages, SystemKeysAreAltWithoutCtrlAndF10) {
  struct Case {
    int vk;
    unsigned modifiers;
    UINT expected;
  } cases[] = {
      {'X', hostAlt, WM_SYSKEYDOWN}, {VK_F10, 0, WM_SYSKEYDOWN},     {'Q', hostAlt | hostCtrl, WM_KEYDOWN},
      {VK_F1, hostCtrl, WM_KEYDOWN}, {VK_F4, hostShift, WM_KEYDOWN}, {VK_INSERT, hostShift, WM_KEYDOWN},
  };
  for (const Case& c : cases) {
    seen.clear();
    platformPostKey(c.vk, true, c.modifiers, 0);
    pump();
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen[0].message, c.expected) << "vk " << c.vk << " modifiers " << c.modifiers;
  }
}

TEST_F(Messages, AltLetterGivesASystemCharacter) {
  platformPostKey('X', true, hostAlt, 'x');
  pump();
  EXPECT_EQ(messages(), (std::vector<UINT>{WM_SYSKEYDOWN, WM_SYSCHAR}));
  EXPECT_TRUE(seen[0].alt);
}

TEST_F(Messages, TimerOnlyWhenNothingElseWaitsAndAtMostOnePending) {
  SetTimer(hwnd, 100, 10, nullptr);
  // Let the timer fall due many times over without taking it: polls for another message yield the clock.
  uint64_t start = simNowMs();
  MSG m;
  while (simNowMs() < start + 100) PeekMessage(&m, 0, WM_USER, WM_USER, PM_REMOVE);
  platformPostKey('K', true, 0, 'k');
  pump();
  // The key comes first, and a single WM_TIMER after it however many periods went by.
  ASSERT_EQ(messages(), (std::vector<UINT>{WM_KEYDOWN, WM_CHAR, WM_TIMER}));
  EXPECT_EQ(seen[2].wParam, 100u);
  KillTimer(hwnd, 100);
}

TEST_F(Messages, WaitMessageSleepsUntilTheTimerAdvancingVirtualTime) {
  uint64_t start = simNowMs();
  SetTimer(hwnd, 5, 250, nullptr);
  WaitMessage();
  EXPECT_EQ(simNowMs(), start + 250);
  pump();
  EXPECT_EQ(messages(), (std::vector<UINT>{WM_TIMER}));
  EXPECT_TRUE(KillTimer(hwnd, 5));
  EXPECT_FALSE(KillTimer(hwnd, 5));
}

TEST_F(Messages, PaintIsMadeFromTheInvalidRegionOnlyWhenTheQueueIsEmpty) {
  RECT r{0, 0, 8, 16};
  InvalidateRect(hwnd, &r, FALSE);
  PostMessage(hwnd, WM_USER, 0, 0);
  MSG m;
  ASSERT_TRUE(PeekMessage(&m, 0, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, WM_USER);
  ASSERT_TRUE(PeekMessage(&m, 0, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, static_cast<UINT>(WM_PAINT));
  DispatchMessage(&m);
  EXPECT_EQ(paints, 1);
  EXPECT_FALSE(PeekMessage(&m, 0, 0, 0, PM_REMOVE));  // validated by BeginPaint
}

TEST_F(Messages, UpdateWindowPaintsAtOnceAndOnlyWhenInvalid) {
  UpdateWindow(hwnd);
  EXPECT_EQ(paints, 0);
  InvalidateRect(hwnd, nullptr, FALSE);
  UpdateWindow(hwnd);
  EXPECT_EQ(paints, 1);
  MSG m;
  EXPECT_FALSE(PeekMessage(&m, 0, 0, 0, PM_REMOVE));
}

TEST_F(Messages, AltF4ClosesTheWindowThroughDefWindowProc) {
  platformPostKey(VK_F4, true, hostAlt, 0);
  EXPECT_FALSE(pump());  // WM_DESTROY posted the quit message
  EXPECT_NE(std::find(messages().begin(), messages().end(), static_cast<UINT>(WM_DESTROY)), messages().end());
  RECT r;
  GetWindowRect(hwnd, &r);
  EXPECT_EQ(r.right, 0);  // gone
}

TEST_F(Messages, HostCloseHonoursTheSystemMenuCloseItem) {
  HMENU menu = GetSystemMenu(hwnd, FALSE);
  EnableMenuItem(menu, SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
  platformPostClose();
  platformPostKey(VK_F4, true, hostAlt, 0);
  EXPECT_TRUE(pump());  // neither closes while Close is grayed
  EXPECT_EQ(EnableMenuItem(menu, SC_CLOSE, MF_BYCOMMAND | MF_ENABLED), static_cast<BOOL>(MF_GRAYED));
  platformPostClose();
  EXPECT_FALSE(pump());
}

TEST_F(Messages, GetMessageReturnsZeroOnQuitWithItsCode) {
  PostQuitMessage(42);
  MSG m;
  EXPECT_EQ(GetMessage(&m, 0, 0, 0), FALSE);
  EXPECT_EQ(m.message, static_cast<UINT>(WM_QUIT));
  EXPECT_EQ(m.wParam, 42u);
}

TEST_F(Messages, DestroyWindowSendsDestroyAndDropsItsTimers) {
  SetTimer(hwnd, 1, 10, nullptr);
  DestroyWindow(hwnd);
  EXPECT_EQ(messages().back(), static_cast<UINT>(WM_DESTROY));
  EXPECT_EQ(platformNextTimerMs(), UINT64_MAX);
}

TEST_F(Messages, FocusFollowsTheHost) {
  EXPECT_EQ(GetFocus(), hwnd);
  platformPostFocus(false);
  pump();
  EXPECT_EQ(messages(), (std::vector<UINT>{WM_KILLFOCUS}));
  EXPECT_EQ(GetFocus(), 0u);
  EXPECT_EQ(GetActiveWindow(), 0u);
  platformPostFocus(true);
  pump();
  EXPECT_EQ(messages().back(), static_cast<UINT>(WM_SETFOCUS));
  EXPECT_EQ(GetActiveWindow(), hwnd);
}

TEST_F(Messages, KeysTypedBeforeTheWindowExistsReachItOnceItIsShown) {
  DestroyWindow(hwnd);
  platformPostKey('Z', true, 0, 'z');
  MSG m;
  EXPECT_TRUE(PeekMessage(&m, 0, 0, 0, PM_NOREMOVE));  // waiting, for no window yet
  hwnd = CreateWindow("TestWin", "t", 0, 0, 0, 648, 428, 0, 0, 0, nullptr);
  ShowWindow(hwnd, SW_SHOW);
  seen.clear();
  pump();
  EXPECT_EQ(messages(), (std::vector<UINT>{WM_KEYDOWN, WM_CHAR}));
}

LRESULT lazyPainter(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_PAINT) {
    ++paints;
    return 0;  // handled without BeginPaint
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

TEST_F(Messages, AWindowThatDoesNotPaintIsNotAskedForever) {
  WNDCLASS wc{};
  wc.lpfnWndProc = lazyPainter;
  wc.lpszClassName = "Lazy";
  RegisterClass(&wc);
  HWND lazy = CreateWindow("Lazy", "", 0, 0, 0, 100, 100, 0, 0, 0, nullptr);
  ShowWindow(lazy, SW_SHOW);
  paints = 0;
  for (int i = 0; i < 10; ++i) pump();
  EXPECT_EQ(paints, 1);
  DestroyWindow(lazy);
}

// A message box without a voice waits by itself: the keys typed before it and every key but Enter are
// its own and go nowhere, while the window's other messages (a sound block's notice, a paint) go on
// being dispatched; the close of the window ends the wait with the quit message still posted.
TEST_F(Messages, AMessageBoxWaitsForEnterAndLetsTheRestThrough) {
  PCMWAVEFORMAT f{};
  f.wf = WAVEFORMAT{WAVE_FORMAT_PCM, 1, 11025, 11025, 1};
  f.wBitsPerSample = 8;
  HWAVEOUT device = 0;
  ASSERT_EQ(waveOutOpen(&device, WAVE_MAPPER, &f.wf, hwnd, 0, CALLBACK_WINDOW), 0u);
  static char samples[1100];
  WAVEHDR header{};
  header.lpData = samples;
  header.dwBufferLength = sizeof samples;
  waveOutPrepareHeader(device, &header, sizeof header);
  waveOutWrite(device, &header, sizeof header);  // 100 ms of sound, its notice due during the box
  platformPostKey('X', true, 0, 'x');            // typed before the box
  loadScript("wait 200\nkey Space\nkey Ctrl+Enter\nwait 300\nkey Enter\ntype y\n");
  InvalidateRect(hwnd, nullptr, FALSE);
  MessageBox(hwnd, "Aviso", nullptr, MB_OK);
  EXPECT_EQ(messages(), std::vector<UINT>({MM_WOM_DONE})) << "no key reached the window";
  EXPECT_EQ(paints, 1);
  EXPECT_EQ(simNowMs() >= 500, true) << "it waited for the Enter";
  pump();  // the Enter's key-up
  WaitMessage();
  pump();
  EXPECT_EQ(messages(), std::vector<UINT>({MM_WOM_DONE, WM_KEYDOWN, WM_CHAR})) << "what follows is the program's";
  waveOutUnprepareHeader(device, &header, sizeof header);
  waveOutClose(device);

  seen.clear();
  loadScript("wait 10\nclose\n");
  MessageBox(hwnd, "Aviso", nullptr, MB_OK);
  EXPECT_EQ(messages(), std::vector<UINT>({WM_KILLFOCUS, WM_DESTROY}));
  MSG m;
  EXPECT_EQ(GetMessage(&m, 0, 0, 0), FALSE) << "the quit message is left for the program";
}

TEST_F(Messages, AnEmptyPeekYieldsTheClock) {
  MSG m;
  uint64_t start = simNowMs();
  EXPECT_FALSE(PeekMessage(&m, 0, 0, 0, PM_REMOVE));
  EXPECT_EQ(simNowMs(), start + 1);
}

}  // namespace
