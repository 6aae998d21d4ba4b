// The program end: the chain of exit hooks, the exit code, and the fatal run-time error.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "common/programend.h"
#include "hosts/sim/sim.h"

namespace {

using testing::ExitedWithCode;

ExitHook beforeFirst = nullptr;
ExitHook beforeSecond = nullptr;

void say(const char* what) {
  std::fprintf(stderr, "%s code=%d fatal=%d\n", what, programExitCode(), endedByFatalError() ? 1 : 0);
}

void firstHook() {
  setExitHook(beforeFirst);
  say("first");
}

void secondHook() {
  setExitHook(beforeSecond);
  say("second");
}

void endingAgainHook() {
  setExitHook(beforeSecond);
  say("again");
  endProgram(9);
}

void selfishHook() { say("selfish"); }

void failingHook() {
  setExitHook(beforeSecond);
  say("failing");
  fatalRuntimeError(101, "closeText");
}

void installBoth(ExitHook second) {
  beforeFirst = installExitHook(firstHook);
  beforeSecond = installExitHook(second);
}

TEST(ProgramEndTest, HooksRunNewestFirstEachReinstatingTheOneBefore) {
  EXPECT_EXIT(
      {
        installBoth(secondHook);
        endProgram(7);
      },
      ExitedWithCode(7), "^second code=7 fatal=0\nfirst code=7 fatal=0\n$");
  // A hook that reinstates nothing ends the chain.
  EXPECT_EXIT(
      {
        installBoth(selfishHook);
        endProgram(4);
      },
      ExitedWithCode(4), "^selfish code=4 fatal=0\n$");
  // Ending again from inside a hook ends at once, with the first exit code.
  EXPECT_EXIT(
      {
        installBoth(endingAgainHook);
        endProgram(255);
      },
      ExitedWithCode(255), "^again code=255 fatal=0\n$");
  // A hook that fails ends with the error's number, never with the code of a normal end.
  EXPECT_EXIT(
      {
        installBoth(failingHook);
        endProgram(0);
      },
      ExitedWithCode(101), "^failing code=0 fatal=0\n$");
}

void reportMessageBoxes() {
  setExitHook(beforeFirst);
  say("hook");
  for (int i = 0; i < simTraceLineCount(); ++i) {
    std::string line = simTraceLine(i);
    if (line.find("message-box") != std::string::npos) std::fprintf(stderr, "%s\n", line.c_str());
  }
}

TEST(ProgramEndTest, AFatalErrorShowsItsNumberAndPlaceThenEndsWithIt) {
  struct Case {
    int number;
    const char* place;
    const char* shown;
  } cases[] = {
      {2, "loadRules", "Runtime error 002 at loadRules"},
      {101, "closeText", "Runtime error 101 at closeText"},
      {203, "loadExceptions", "Runtime error 203 at loadExceptions"},
  };
  for (const Case& c : cases) {
    EXPECT_EXIT(
        {
          simClearTrace();
          beforeFirst = installExitHook(reportMessageBoxes);
          fatalRuntimeError(c.number, c.place);
        },
        ExitedWithCode(c.number),
        "^hook code=" + std::to_string(c.number) + " fatal=1\n[0-9]+ message-box " + c.shown + "\n$");
  }
}

}  // namespace
