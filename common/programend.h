// The one place the program ends: the exit code, the chain of exit hooks and the fatal run-time error.
#pragma once

// An exit hook runs when the program ends. Installing returns the hook installed before, which the new
// hook reinstates first thing when it runs (so the rest of the chain runs after it).
using ExitHook = void (*)();
ExitHook installExitHook(ExitHook hook);
void setExitHook(ExitHook hook);

// Runs the chain of exit hooks, then ends the process with the exit code. Hooks may call it again only
// through the platform; a second call from inside a hook ends the process at once.
[[noreturn]] void endProgram(int exitCode);

// Fatal run-time error numbers.
constexpr int errorFileNotFound = 2;
constexpr int errorDiskRead = 100;
constexpr int errorDiskWrite = 101;
constexpr int errorFileNotOpen = 103;
constexpr int errorChangeDirectory = 3;  // a remembered directory cannot be made current again
constexpr int errorHeapOverflow = 203;

// A task-modal message box with the stop icon shows "Runtime error NNN at PLACE", then the program
// ends with errorNumber as exit code (the exit hooks still run, and see endedByFatalError()).
[[noreturn]] void fatalRuntimeError(int errorNumber, const char* place);

bool endedByFatalError();
int programExitCode();
