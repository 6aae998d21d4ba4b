// The headless host: no screen and no keys of its own, the real clock, the real sound device and the
// user's data folder. For verbia-tool's commands and the benchmarks; VERBIA_HOST=headless.
#pragma once
#include "platform/host.h"

extern const HostBootstrap headlessHost;
