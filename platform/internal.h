// What the files of the platform layer share among themselves; nothing outside platform/ includes it.
#pragma once
#include <cstdint>

#include "platform/codepage.h"
#include "platform/host.h"
#include "platform/platform.h"

// The current host with every entry filled in (a host's null entries replaced by the defaults).
const HostBootstrap& host();

// ---- events handed over by hosts (host.cpp) ----
enum class HostEventKind : uint8_t { key, close, focus, repaint, audioDone };
struct HostEvent {
  HostEventKind kind;
  bool down;           // key: down or up; focus: gained or lost
  uint8_t character;   // key: Latin-1 character the key makes, 0 for none
  unsigned modifiers;  // key: hostShift | hostCtrl | hostAlt
  int virtualKey;
  uintptr_t tag;  // audioDone
};
// Takes the oldest posted event; false when none waits. Program thread only.
bool takeHostEvent(HostEvent* event);
void resetHostEventsForTest();

// ---- messages (windows.cpp) ----
// Moves every waiting host event into the message queue, in the order posted.
void drainHostEvents();
// Something other than polling happened (drawing, file work, sound): the next empty PeekMessage is not
// part of an idle polling loop.
void noteActivity();
bool postQueued(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
bool windowExists(HWND hwnd);
bool windowShown(HWND hwnd);  // exists and is visible
void clientCells(HWND hwnd, int* columns, int* rows);
// A message box's own wait: until Enter is pressed or a quit message comes (left posted). Keys waiting
// when it starts, and every key but that Enter, are dropped; other messages are dispatched.
void waitForBoxAnswer();
void resetWindowsForTest();

// ---- wave output (wave.cpp) ----
void waveAudioDone(uintptr_t tag);  // a host's done notice, on the program thread
void resetWaveForTest();

// ---- drawing (gdi.cpp) ----
void resetGdiForTest();
// Fills the whole client area of the window with the background brush of its class.
void eraseWindowBackground(HWND hwnd, HBRUSH brush);

// ---- files (files.cpp) ----
void resetFilesForTest();
void resetClipboardForTest();
void resetMemoryForTest();
void resetMiscForTest();  // no message box voice
