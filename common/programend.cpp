#include "common/programend.h"

#include <cstdio>

#include "platform/platform.h"

static struct {
  ExitHook hook = nullptr;
  bool ending = false;
  bool fatal = false;
  int fatalNumber = 0;  // the error a fatal end reports
  int exitCode = 0;
} programEnd;

ExitHook installExitHook(ExitHook hook) {
  ExitHook previous = programEnd.hook;
  programEnd.hook = hook;
  return previous;
}

void setExitHook(ExitHook hook) { programEnd.hook = hook; }

void endProgram(int exitCode) {
  if (programEnd.ending) platformExitProcess(programEnd.exitCode);
  programEnd.ending = true;
  // The box of a fatal error may be closed with the window, or with Ctrl+Break: the process still
  // reports the error.
  programEnd.exitCode = programEnd.fatal ? programEnd.fatalNumber : exitCode;
  // Each hook reinstates the one before it; the chain ends when a hook leaves none.
  while (programEnd.hook != nullptr) {
    ExitHook hook = programEnd.hook;
    programEnd.hook = nullptr;
    hook();
  }
  platformExitProcess(programEnd.exitCode);
}

void fatalRuntimeError(int errorNumber, const char* place) {
  char text[128];
  std::snprintf(text, sizeof text, "Runtime error %03d at %s", errorNumber % 1000, place != nullptr ? place : "?");
  programEnd.fatal = true;
  programEnd.fatalNumber = errorNumber;
  MessageBox(0, text, nullptr, MB_OK | MB_ICONSTOP | MB_TASKMODAL);
  // Also when the program is already ending (an exit hook failed): the error number, not the code
  // of the end that was under way, is what the process reports.
  programEnd.exitCode = errorNumber;
  endProgram(errorNumber);
}

bool endedByFatalError() { return programEnd.fatal; }

int programExitCode() { return programEnd.exitCode; }
