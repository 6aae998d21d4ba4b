// Everything a screenless run needs: the platform's own defaults for the clock, the waits and the data
// folder, the SDL sound device for the audio entries, and message boxes written to standard error.
#include "hosts/headless/headless.h"

#include <cstdio>

#include "hosts/audio/audio.h"

namespace {

bool headlessAvailable() { return true; }
bool headlessInit() { return true; }
void headlessShutdown(int /*exitCode*/) { hostAudioShutdown(); }

// Nobody can answer a box here: it is shown on standard error and taken as acknowledged.
bool headlessMessageBox(const char* text, const char* caption, unsigned /*type*/) {
  std::fprintf(stderr, "%s: %s\n", caption != nullptr ? caption : "", text != nullptr ? text : "");
  return false;
}

}  // namespace

// Constant-initialised, so that a host chooser may read it during static start-up.
const HostBootstrap headlessHost = {
    .name = "headless",
    .available = headlessAvailable,
    .init = headlessInit,
    .shutdown = headlessShutdown,
    .screenInfo = nullptr,
    .windowShow = nullptr,
    .windowTitle = nullptr,
    .drawText = nullptr,
    .copyRows = nullptr,
    .fillCells = nullptr,
    .caret = nullptr,
    .bell = nullptr,
    .messageBox = headlessMessageBox,
    .nowMs = nullptr,  // the platform's defaults: the real clock and waits, the data folder
    .waitUntil = nullptr,
    .timeOfDay = nullptr,
    .clipboardSet = nullptr,
    .clipboardGet = nullptr,
    .driveCRoot = nullptr,
    .fileOpened = nullptr,
    .audioOpen = hostAudioOpen,
    .audioWrite = hostAudioWrite,
    .audioReset = hostAudioReset,
    .audioClose = hostAudioClose,
    .wake = nullptr,
    .messageBoxDone = nullptr,
    .closeKey = 0,
};
