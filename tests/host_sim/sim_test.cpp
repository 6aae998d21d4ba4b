// The sim host: the keyboard script, virtual time around sound and waits, the trace and the end of a
// starved run.
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "hosts/sim/sim.h"
#include "platform/host.h"
#include "platform/platform.h"
#include "tests/support/support.h"

namespace {

// One input message as the window procedure saw it, with the modifier keys held at that moment and
// the virtual time in milliseconds.
struct Got {
  UINT message;
  WPARAM wParam;
  bool shift, ctrl, alt;
  uint64_t at;
};
// Shared by every Sim test, since a window procedure has no test object to write to. SetUp empties
// it, and a test with two phases empties it again itself.
std::vector<Got> got;

// Records key presses, characters and system commands, and passes the rest on. The range from
// WM_KEYDOWN to WM_SYSCHAR also holds the two key-up messages, so they are excluded by name.
LRESULT recordProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg >= WM_KEYDOWN && msg <= WM_SYSCHAR && msg != WM_KEYUP && msg != WM_SYSKEYUP) {
    // GetKeyState is negative while the key is down, as of the message being handled, so the
    // modifiers belong to this very key.
    got.push_back(
        Got{msg, wParam, GetKeyState(VK_SHIFT) < 0, GetKeyState(VK_CONTROL) < 0, GetKeyState(VK_MENU) < 0, simNowMs()});
    return 0;  // Alt+F4 must not close this window
  }
  if (msg == WM_SYSCOMMAND) {
    // A scripted close arrives here as SC_CLOSE. Returning 0 keeps the window open for the rest of
    // the test.
    got.push_back(Got{msg, wParam, false, false, false, simNowMs()});
    return 0;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

class Sim : public testing::Test {
 protected:
  void SetUp() override {
    // The reset comes before the window is made, so the trace of each test begins with that
    // window's own title.
    resetPlatformAndSim();
    got.clear();
    WNDCLASS wc{};
    wc.lpfnWndProc = recordProc;
    wc.lpszClassName = "SimWin";
    RegisterClass(&wc);
    hwnd = CreateWindow("SimWin", "Janela", 0, 0, 0, 660, 428, 0, 0, 0, nullptr);
    ShowWindow(hwnd, SW_SHOW);
  }
  void pumpOnce() {
    MSG m;
    while (PeekMessage(&m, 0, 0, 0, PM_REMOVE)) {
      TranslateMessage(&m);
      DispatchMessage(&m);
    }
  }
  // Runs as a program waiting for keys would, until the script is used up.
  void runScript() {
    // The guard ends the loop after 10000 waits if the script never drains, so that the test fails
    // on its expectations and does not hang.
    for (int guard = 0; guard < 10000 && simPendingEvents() > 0; ++guard) {
      WaitMessage();
      pumpOnce();
    }
    // The last event can leave messages queued after the pending count has reached zero.
    pumpOnce();
  }
  HWND hwnd = 0;
};

TEST_F(Sim, ScriptKeysArriveAsThePlatformDeliversThem) {
  loadScript(
      "# comment, then a blank line\n"
      "\n"
      "type aB\n"
      "key Ctrl+F1\n"
      "key Alt+F4\n"
      "key Ctrl+Break\n"
      "key Shift+Insert\n"
      "close\n");
  runScript();
  struct Want {
    UINT message;
    WPARAM wParam;
    bool shift, ctrl, alt;
  } want[] = {
      {WM_KEYDOWN, 'A', false, false, false},         {WM_CHAR, 'a', false, false, false},
      {WM_KEYDOWN, 'B', true, false, false},          {WM_CHAR, 'B', true, false, false},
      {WM_KEYDOWN, VK_F1, false, true, false},        {WM_SYSKEYDOWN, VK_F4, false, false, true},
      {WM_KEYDOWN, VK_CANCEL, false, true, false},    {WM_KEYDOWN, VK_INSERT, true, false, false},
      {WM_SYSCOMMAND, SC_CLOSE, false, false, false},
  };
  // An assertion, because the loop below indexes want by the size of got.
  ASSERT_EQ(got.size(), std::size(want));
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].message, want[i].message) << i;
    EXPECT_EQ(got[i].wParam, want[i].wParam) << i;
    EXPECT_EQ(got[i].shift, want[i].shift) << i;
    EXPECT_EQ(got[i].ctrl, want[i].ctrl) << i;
    EXPECT_EQ(got[i].alt, want[i].alt) << i;
  }
  EXPECT_TRUE(traceHas("key Ctrl+F1"));
  EXPECT_TRUE(traceHas("close"));
}

TEST_F(Sim, MalformedScriptsAreRefusedWithTheirLine) {
  struct Case {
    const char* script;
    const char* error;
  } cases[] = {
      {"key Enter\nkey Foo\n", "line 2: unknown key: Foo"},
      {"key Hyper+A\n", "line 1: unknown modifier in key: Hyper+A"},
      {"wait soon\n", "line 1: not a number of milliseconds: soon"},
      {"time 25:00\n", "line 1: not a time of day HH:MM[:SS]: 25:00"},
      {"type \xc5\x91\n", "line 1: not a Latin-1 character"},
      {"press Enter\n", "line 1: unknown word: press"},
  };
  // One good event is loaded first, so the count at the end can tell an untouched script (1) from
  // a cleared one (0).
  loadScript("key Enter\n");
  for (const Case& c : cases) {
    char error[256];
    EXPECT_FALSE(simLoadScript(c.script, error, sizeof error)) << c.script;
    // rfind from position 0 matches only at the start, so the message may go on after the expected
    // text.
    EXPECT_EQ(std::string(error).rfind(c.error, 0), 0u) << error;
  }
  EXPECT_EQ(simPendingEvents(), 1);  // a refused script leaves the old one
}

TEST_F(Sim, UntimedKeysWaitForSilenceTimedKeysCutIn) {
  std::vector<char> second(11025, static_cast<char>(128));  // one second of sound
  WAVEHDR h{};
  h.lpData = second.data();
  h.dwBufferLength = static_cast<DWORD>(second.size());
  PCMWAVEFORMAT f{};
  // 8-bit mono at 11025 Hz is 11025 bytes a second, so the buffer lasts exactly 1000 ms.
  f.wf = WAVEFORMAT{WAVE_FORMAT_PCM, 1, 11025, 11025, 1};
  f.wBitsPerSample = 8;
  HWAVEOUT device = 0;
  ASSERT_EQ(waveOutOpen(&device, WAVE_MAPPER, &f.wf, hwnd, 0, CALLBACK_WINDOW), 0u);
  uint64_t start = simNowMs();
  waveOutPrepareHeader(device, &h, sizeof h);
  waveOutWrite(device, &h, sizeof h);
  loadScript("key Enter\n");
  runScript();
  ASSERT_FALSE(got.empty());
  EXPECT_GE(got[0].at, start + 1000);  // after the sound

  got.clear();
  start = simNowMs();
  waveOutWrite(device, &h, sizeof h);
  // The wait makes the key a timed one: it is due 100 ms after the script is loaded, whether or
  // not sound is playing.
  loadScript("wait 100\nkey Esc\n");
  runScript();
  ASSERT_FALSE(got.empty());
  EXPECT_EQ(got[0].at, start + 100);  // in the middle of it
  waveOutReset(device);
  EXPECT_TRUE(traceHas("wave-reset 11")) << traceText();  // about 100 ms of 11025 bytes were heard
  waveOutClose(device);
}

TEST_F(Sim, TimeOfDayStartsAtNoonAndFollowsVirtualTime) {
  int h, m, s, c;
  dosGetTime(&h, &m, &s, &c);
  EXPECT_EQ(h, 12);
  loadScript("time 08:30\nkey Enter\n");
  runScript();
  // 61500 ms after 08:30:00 is 08:31:01.50, which gives 83101 below and hundredths from 50. The
  // upper bound leaves less than 100 ms for whatever else moves the clock.
  SetTimer(hwnd, 1, 61500, nullptr);
  WaitMessage();
  dosGetTime(&h, &m, &s, &c);
  EXPECT_EQ(h * 10000 + m * 100 + s, 83101);
  EXPECT_GE(c, 50);
  EXPECT_LT(c, 60);
}

TEST_F(Sim, TitlesBoxesAndBellsAreTraced) {
  SetWindowText(hwnd, "(Programa terminado - Z:\\X)");
  MessageBox(hwnd, "Runtime error 100 at leitura", nullptr, MB_OK);
  MessageBeep(0);
  std::string trace = traceText();
  // This title comes from the CreateWindow in SetUp, the next from SetWindowText.
  EXPECT_NE(trace.find("title Janela\n"), std::string::npos) << trace;
  EXPECT_NE(trace.find("title (Programa terminado - Z:\\X)\n"), std::string::npos);
  EXPECT_NE(trace.find("message-box Runtime error 100 at leitura\n"), std::string::npos);
  EXPECT_NE(trace.find("bell\n"), std::string::npos);
}

TEST_F(Sim, TextOutLandsOnTheCellsOfTheScreen) {
  HDC dc = GetDC(hwnd);
  SetTextColor(dc, RGB(255, 255, 255));
  SetBkColor(dc, RGB(0, 0, 255));
  // Cells are 8 by 16 pixels and counted from 1: x 16 is column 3, y 48 is row 4. The text is
  // Latin-1, so its length is 3 bytes, while screenRow gives the same text back in UTF-8.
  TextOut(dc, 8 * 2, 16 * 3, "Ol\xe1", 3);  // column 3, row 4
  EXPECT_EQ(screenRow(4), "  Olá");
  EXPECT_EQ(simScreenBackground(3, 4), RGB(0, 0, 255));
  // The slow scroll: rows 1..24 one up, then the last row filled.
  BitBlt(dc, 0, 0, 640, 24 * 16, dc, 0, 16, SRCCOPY);
  EXPECT_EQ(screenRow(3), "  Olá");
  HBRUSH brush = CreateSolidBrush(RGB(0, 128, 0));
  HGDIOBJ old = SelectObject(dc, brush);
  // Pixel row 32 is screen row 3, and 640 pixels cover all 80 columns. The fill must erase the
  // text just scrolled there and reach the last column.
  PatBlt(dc, 0, 2 * 16, 640, 16, PATCOPY);
  // A brush must not be deleted while it is selected into a device context.
  SelectObject(dc, old);
  DeleteObject(brush);
  EXPECT_EQ(screenRow(3), "");
  EXPECT_EQ(simScreenBackground(80, 3), RGB(0, 128, 0));
  ReleaseDC(hwnd, dc);
  CreateCaret(hwnd, 0, 8, 2);
  // x 40 is column 6. y 44 lies 12 pixels down in the third cell, so the row is 3 and the sum
  // below is 603.
  SetCaretPos(8 * 5, 16 * 2 + 12);
  ShowCaret(hwnd);
  int column, row;
  EXPECT_TRUE(simCaret(&column, &row));
  EXPECT_EQ(column * 100 + row, 603);
  DestroyCaret();
  EXPECT_FALSE(simCaret(nullptr, nullptr));
}

// A program whose script runs out while it waits for a key ends with code 3, and the trace says so.
TEST(SimRun, AStarvedProgramEndsWithExitCodeThreeAndTheScreen) {
  std::string dir = testDriveC();
  std::string keys = dir + "/keys.txt", trace = dir + "/trace.txt";
  ASSERT_TRUE(writeDriveCFile("keys.txt", "type ok\n"));
  // The statement runs in a child process, so its environment and its exit do not touch the other
  // tests. Only the trace file carries the result back. Were GetMessage to return 0, the child
  // would exit with 0 and fail the expected code 3.
  EXPECT_EXIT(
      {
        setenv("VERBIA_SIM_KEYS", keys.c_str(), 1);
        setenv("VERBIA_SIM_TRACE", trace.c_str(), 1);
        simHost.init();
        WNDCLASS wc{};
        wc.lpfnWndProc = DefWindowProc;
        wc.lpszClassName = "Starved";
        RegisterClass(&wc);
        HWND w = CreateWindow("Starved", "t", 0, 0, 0, 660, 428, 0, 0, 0, nullptr);
        ShowWindow(w, SW_SHOW);
        HDC dc = GetDC(w);
        TextOut(dc, 0, 0, "Nome do arquivo:", 16);
        MSG m;
        while (GetMessage(&m, 0, 0, 0)) DispatchMessage(&m);
        std::exit(0);
      },
      testing::ExitedWithCode(3), "");
  std::string text = readHostFile(trace);
  EXPECT_NE(text.find(" key 'o'\n"), std::string::npos) << text;
  EXPECT_NE(text.find(" starved: "), std::string::npos) << text;
  EXPECT_NE(text.find(" screen 01 Nome do arquivo:\n"), std::string::npos) << text;
  // The screen is written down to its last row, and an empty row has nothing after its number.
  EXPECT_NE(text.find(" screen 25\n"), std::string::npos);
  EXPECT_NE(text.find(" exit 3\n"), std::string::npos);
}

}  // namespace
