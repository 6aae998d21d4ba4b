// Choosing the host a program runs on.
#pragma once
#include "platform/host.h"

// VERBIA_HOST (sim, tty, window, headless) when set, else the first available of tty (a terminal on
// standard input) and window (a display). Null when the named host is not built in or none is
// available.
const HostBootstrap* chooseHost();
// Chooses a host and starts the platform on it; without VERBIA_HOST a host that fails to start makes
// way for the next one. On failure a clear message is on standard error and the result is false.
bool startPlatformForProgram();
