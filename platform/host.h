// What a host offers the platform layer: a screen of character cells, keys, a clock, a sound device,
// a clipboard and a file system root. The platform calls the current host through one record of
// function pointers, its bootstrap. Every entry a host leaves null gets a harmless default (see
// platform/host.cpp), so the platform never tests for null.
//
// Threads: every entry is called on the program's thread. A host may run threads of its own (an input
// reader, the audio callback); those hand their events over only through the thread-safe
// platformPost... functions at the end of this file.
#pragma once
#include <cstdint>

// Modifier bits of a key event.
constexpr unsigned hostShift = 1, hostCtrl = 2, hostAlt = 4;
// What a file was opened for (fileOpened).
constexpr unsigned hostFileRead = 1, hostFileWrite = 2;

struct HostScreenInfo {
  int cellWidth, cellHeight, ascent;  // pixels of one character cell of the fixed font
  int screenWidth, screenHeight;      // pixels of the whole screen (GetSystemMetrics)
};

struct HostBootstrap {
  const char* name;  // "sim", "tty", "window"
  // Can this host run here (a terminal on standard input, a display)? Asked before init.
  bool (*available)();
  // Brings the host up; false when it cannot (the next host is then tried).
  bool (*init)();
  // Puts everything back as it was found (terminal modes, window). Called once on every way out.
  void (*shutdown)(int exitCode);

  // ---- screen: an 80 x 25 grid of cells; colours are 0x00BBGGRR ----
  void (*screenInfo)(HostScreenInfo* info);
  void (*windowShow)(bool visible);
  void (*windowTitle)(const char* latin1);
  // Draws count Latin-1 characters from cell (column, row), all with the same colours.
  void (*drawText)(int column, int row, const uint8_t* latin1, int count, uint32_t fg, uint32_t bg);
  // Copies the cells of rows [fromRow, fromRow + rows) to start at toRow (the slow scroll's pixel copy).
  void (*copyRows)(int fromRow, int toRow, int rows);
  // Fills the cell rectangle [column0, column1) x [row0, row1) with blanks of colour bg.
  void (*fillCells)(int column0, int row0, int column1, int row1, uint32_t bg);
  // The caret: an underline at a cell, or hidden.
  void (*caret)(bool visible, int column, int row);
  void (*bell)();
  // Puts a message box up over the cells and returns at once: true when someone can answer it (the keys
  // then come as usual, and the platform waits for them), false when it could only be reported (on
  // standard error, with no screen). It stays up, drawn over whatever the program draws, until
  // messageBoxDone; the caret is not shown meanwhile. A second box replaces the first.
  bool (*messageBox)(const char* latin1Text, const char* latin1Caption, unsigned type);

  // ---- clock ----
  // Milliseconds since the host started; never goes back. Virtual on the sim host.
  uint64_t (*nowMs)();
  // Sleeps until an event has been posted or the clock reaches deadlineMs, whichever comes first.
  void (*waitUntil)(uint64_t deadlineMs);
  void (*timeOfDay)(int* hour, int* minute, int* second, int* hundredths);

  // ---- clipboard, Latin-1 ----
  bool (*clipboardSet)(const char* latin1);
  // Copies at most size - 1 characters and a NUL; false when the clipboard holds no text.
  bool (*clipboardGet)(char* latin1, int size);

  // ---- files ----
  // The host folder behind drive C: (UTF-8, no trailing slash).
  const char* (*driveCRoot)();
  // Tells the host the program opened a file (with _lopen, _lcreat, or platformPrepareCreate on one
  // that is there): its host path, absolute, or relative to Z:'s current directory when that directory
  // has no name any more; access is hostFileRead | hostFileWrite. The sim host traces what it wants.
  void (*fileOpened)(const char* hostPath, unsigned access);

  // ---- sound device: one open at a time, blocks played in the order written ----
  // Opens the device in this format; false when there is no device (waveOutOpen then fails).
  bool (*audioOpen)(int rate, int bits, int channels);
  // Queues one block; the host later calls platformPostAudioDone(tag) exactly once for it, when its
  // last byte has been handed to the device or when a reset dropped it.
  void (*audioWrite)(const uint8_t* data, uint32_t bytes, uintptr_t tag);
  // Drops every block not yet heard; each still gets its done notice.
  void (*audioReset)();
  void (*audioClose)();

  // ---- waking ----
  // Called from any thread right after an event was posted, so that a host blocked in its own
  // waitUntil (a poll on the terminal, the window system's event wait) returns at once. Optional.
  void (*wake)();

  // Takes the message box down again: what it covered is shown as it is now.
  void (*messageBoxDone)();
  // The character of the key that stands for the window's Close here, where the window has no close
  // button of its own (17, Ctrl+Q, on a terminal); 0 where it has one.
  uint8_t closeKey;
};

// Makes host the current one; the platform then calls host->init. False when init fails.
bool platformStart(const HostBootstrap* host);
const HostBootstrap* platformHost();

// ---- events from hosts (thread-safe) ----
// A key went down (or repeats) or up. virtualKey is a VK_ code; character is the Latin-1 character the
// key makes with its modifiers (0 for none), turned into WM_CHAR / WM_SYSCHAR by TranslateMessage.
void platformPostKey(int virtualKey, bool down, unsigned modifiers, uint8_t character);
void platformPostClose();  // the user closes the window
void platformPostFocus(bool focused);
void platformPostRepaint();  // the host lost its picture (a resize): repaint everything
void platformPostAudioDone(uintptr_t tag);
// True while a posted event waits to be taken by the program (thread-safe). A host's waitUntil returns
// when this becomes true.
bool platformEventsPending();

// ---- what the program is waiting for (program thread; the sim host's virtual clock asks) ----
// The host clock's time at which the earliest timer falls due; UINT64_MAX when no timer runs.
uint64_t platformNextTimerMs();
// True while the current waitUntil is a real wait of the program: WaitMessage or GetMessage, or an
// empty PeekMessage that has found nothing many times in a row with nothing else done in between
// (a polling loop). False for the short yield of a single empty PeekMessage.
bool platformProgramWaits();
