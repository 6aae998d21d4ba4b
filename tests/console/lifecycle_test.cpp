// How the program ends: doneConsole, Ctrl+Break and the final wait, the user closing the window, and
// the fatal run-time error. Each runs in a child process; a reporting exit hook, installed before the
// console's, writes what was seen (the trace, the keys left, the window) once the console's hook is
// done.
#include <cstdio>
#include <string>

#include "common/programend.h"
#include "tests/console/consoletest.h"

namespace {

ExitHook hookBeforeReport = nullptr;

void reportAtExit() {
  setExitHook(hookBeforeReport);
  std::string report;
  for (int i = 0; i < simTraceLineCount(); ++i) report += std::string(simTraceLine(i)) + "\n";
  report += "keys:";
  for (int i = 0; i < queuedKeyCount(); ++i) report.append(" ").append(std::to_string(queuedKeyAt(i)));
  report += std::string("\nwindow: ") + (consoleWindowExists() ? "open" : "closed") + "\n";
  std::fputs(report.c_str(), stderr);
}

void startWithReport() {
  resetConsoleForTest();
  hookBeforeReport = installExitHook(reportAtExit);
  initConsole();
}

using LifecycleTest = ConsoleTest;
using testing::ExitedWithCode;

TEST_F(LifecycleTest, DoneConsoleEndsWithZeroAndNoFinalWait) {
  EXPECT_EXIT(
      {
        startWithReport();
        writeLine("Fim do programa.");
        loadScript("pace 1\nwait 1\ntype abc");
        delayMs(100);
        if (queuedKeyCount() != 3) std::fputs("keys did not arrive\n", stderr);
        doneConsole();
      },
      ExitedWithCode(0), "keys:\nwindow: closed\n$");
  EXPECT_EXIT(
      {
        startWithReport();
        doneConsole();
      },
      ExitedWithCode(0), "keys:\nwindow: closed\n$");
}

TEST_F(LifecycleTest, CtrlBreakKeepsTheWindowOpenUntilTheUserClosesIt) {
  // In the final wait Alt+F4, Alt+X and F10 are keys; Ctrl+Break and Alt+Tab queue nothing.
  const char* script =
      "wait 10\ntype a\nwait 10\nkey Ctrl+Break\nwait 10\nkey Alt+F4\nwait 10\nkey Alt+X\nwait 10\n"
      "key F10\nwait 10\nkey Ctrl+Break\nwait 10\nkey Alt+Tab\nwait 10\nclose\n";
  EXPECT_EXIT(
      {
        startWithReport();
        writeBytes("pergunta");
        loadScript(script);
        readKey();
        readKey();
        std::fputs("readKey returned\n", stderr);
      },
      ExitedWithCode(255),
      "title \\(Programa terminado - Z:[^)]*verbia_tests[^)]*\\)\n.*close\nkeys: 0 62 0 45 0 68\nwindow: closed\n$");
  // The break also ends a program that is not waiting for a key.
  EXPECT_EXIT(
      {
        startWithReport();
        loadScript("wait 10\nkey Ctrl+Break\nwait 10\nclose\n");
        delayMs(1000);
        std::fputs("delay returned\n", stderr);
      },
      ExitedWithCode(255), "title \\(Programa terminado - .*close\nkeys:\nwindow: closed\n$");
  // The delay's timer does not outlive the delay: with nothing left to happen the final wait sleeps
  // (the sim host then ends the run as starved instead of ticking on to its time limit).
  EXPECT_EXIT(
      {
        startWithReport();
        loadScript("wait 5\nkey Ctrl+Break\n");
        delayMs(10);
      },
      ExitedWithCode(3), "starved: the script has run out");
}

TEST_F(LifecycleTest, ClosingTheWindowEndsTheProgramWith255) {
  for (bool inDelay : {false, true}) {
    EXPECT_EXIT(
        {
          startWithReport();
          writeBytes("x");
          loadScript("wait 10\ntype z\nwait 10\nclose\n");
          if (inDelay)
            delayMs(1000);
          else
            for (;;) readKey();
          std::fputs("returned\n", stderr);
        },
        ExitedWithCode(255), "close\nkeys:( 122)?\nwindow: closed\n$")
        << (inDelay ? "in a delay" : "in readKey");
  }
}

// Ctrl+Break and the close request act at once, however many keys wait unread before them (a paste of
// more than the buffer holds).
TEST_F(LifecycleTest, BreakAndCloseActBehindAPasteLongerThanTheBuffer) {
  std::string paste = "wait 10\n";
  for (int i = 0; i < 100; ++i) paste += "type a\nwait 0\n";
  for (const char* end : {"key Ctrl+Break\nwait 10\nclose\n", "close\n"}) {
    EXPECT_EXIT(
        {
          startWithReport();
          loadScript(paste + end);
          delayMs(1000);
          std::fputs("delay returned\n", stderr);
        },
        ExitedWithCode(255), "close\nkeys:( 97){100}\nwindow: closed\n$")
        << end;
  }
}

TEST_F(LifecycleTest, AFatalErrorEndsAtOnceWithItsNumber) {
  EXPECT_EXIT(
      {
        startWithReport();
        writeLine("x");
        fatalRuntimeError(101, "closeText");
      },
      // The box waits for its Enter (the sim host's own, the script being done), which no key reader sees.
      ExitedWithCode(101), "message-box Runtime error 101 at closeText\n[0-9]+ key Enter\nkeys:\nwindow: open\n$");
}

}  // namespace
