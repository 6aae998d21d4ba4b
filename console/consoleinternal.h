// What the console's own files share: the one console state record and the steps one file runs on
// behalf of another (the window procedure calls the keyboard translations, the window creation reads
// the [VIDEO] settings). Not for other subsystems: they use console/console.h.
#pragma once
#include <cstdint>

#include "common/programend.h"
#include "console/console.h"
#include "platform/platform.h"

constexpr int consoleCellCount = consoleColumns * consoleRows;  // cells of each cell array
constexpr int consoleTitleBytes = 80;                           // program path, NUL included
constexpr int finalTitleBytes = 150;                            // "(Programa terminado - ...)"
constexpr UINT delayTimerId = 100;

struct ConsoleState {
  HWND window = 0;           // recorded from every message the window procedure sees
  bool initialised = false;  // initConsole has run
  bool created = false;      // between WM_CREATE and WM_DESTROY
  bool focused = false;
  bool keyWait = false;  // readKey is waiting for a key
  bool painting = false;
  bool breakKeysEnabled = true;  // off only in the final wait
  bool slowScroll = false;
  bool timerFired = false;
  uint8_t textAttribute = 0x07;
  int cursorX = 0, cursorY = 0;                        // 0-based inside the console
  int cellWidth = 0, cellHeight = 0, caretOffset = 0;  // pixels
  HDC paintDc = 0;
  char title[consoleTitleBytes] = {};
  bool waveHandlerInstalled = false;
  WaveDoneHandler waveHandler = nullptr;
  EndedVoice endedVoice = nullptr;
  ExitHook savedExitHook = nullptr;
  uint8_t chars[consoleCellCount] = {};
  uint8_t attributes[consoleCellCount] = {};
};

ConsoleState& consoleState();

// The colour of a colour index; only the low 4 bits of index count.
COLORREF paletteColour(int index);

// The caret: an underline on the base line of the cursor cell. showCaret makes and shows it,
// hideCaret destroys it.
void showCaret();
void hideCaret();

// Ends the program with 255 (Ctrl+Break, the quit message), taking the caret away first.
[[noreturn]] void endWithBreak();

// Keyboard translations, run by the window procedure. translateKeyDown reports whether it took the key.
void translateChar(WPARAM wParam);
bool translateKeyDown(WPARAM wParam);
void focusGained();
void focusLost();

// Reads LENTO, CORFUNDO and CORLETRA of [VIDEO] into slowScroll and textAttribute.
void readVideoSettings();

// The standard streams' device: one write statement, and one line of input.
void consoleStreamWrite(const char* bytes, int count);
ShortText consoleStreamReadLine();

// Back to the start state, for resetConsoleForTest.
void resetKeyboardForTest();
void resetStreamsForTest();
