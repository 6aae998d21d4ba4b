// The console window: an 80 x 25 character screen that carries the program's standard text streams,
// turns keys into DOS-style codes and dispatches the program's window messages, with its colour
// settings, delay and clipboard.
#pragma once
#include <cstdint>

#include "common/shorttext.h"
#include "console/keycodes.h"
#include "platform/platform.h"

constexpr int consoleColumns = 80;
constexpr int consoleRows = 25;

// Start-up, before any other part of the program: registers the window class, binds the standard
// streams, takes the program's path as title and installs the exit hook. The window comes later.
void initConsole();

// Reads the [VIDEO] settings and makes and shows the window; does nothing while the window exists.
void createConsoleWindow();
// Writes count bytes at the cursor: 32..255 are stored (wrapping after column 80, scrolling after row
// 25), CR goes to column 1, LF one row down in the same column, BS blanks the cell to the left, BEL
// beeps; other control bytes are dropped.
void writeConsole(const char* bytes, uint16_t count);
void writeConsoleChar(char ch);                // writeConsole of one byte
void clearConsole();                           // every cell blank, cursor to column 1, row 1
void moveCursor(int16_t column, int16_t row);  // 1-based, clamped to the screen
int cursorColumn();                            // 1..80
int cursorRow();                               // 1..25
void pumpMessages();              // dispatches every pending message; the quit message ends the program with 255
[[noreturn]] void doneConsole();  // drops waiting keys, destroys the window, ends with 0 (no final wait)

// Console text output, the standard output stream: each call is one write statement, on the screen
// when the call returns.
void writeText(const ShortText& text);
void writeText(const char* cString);
void writeLine(const ShortText& text);  // the text, then CR LF
void writeLine(const char* cString);
void writeLine();  // CR LF alone
// Console line input, the standard input stream: one line typed with echo (Enter ends it), without
// its line end.
ShortText readLine();

// The window the wave output device sends its notices to; 0 while no window exists.
HWND consoleWindow();
// The wave-done hook: MM_WOM_DONE goes to handler while it is installed (it is never removed).
using WaveDoneHandler = void (*)(HWND window, WPARAM device, LPARAM header);
void installWaveDoneHandler(WaveDoneHandler handler);  // null uninstalls

// The program has ended and waits in the final wait for the window to be closed with the key whose
// character is closeKey (a control character, Ctrl+A..Ctrl+Z): the hook says so, once. Installed by
// the speech front end; null uninstalls. Called only on a host whose window closes by a key.
using EndedVoice = void (*)(uint8_t closeKey);
void installEndedVoice(EndedVoice voice);

// Keyboard: DOS-style codes, an extended key as 0 then its code (console/keycodes.h names them).
bool keyPressed();  // pumps messages; never waits
uint8_t readKey();  // waits for a key, caret shown meanwhile
int peekKey();      // the byte readKey would give next, left waiting; -1 when none waits (never waits)
// Drops the waiting keys but those whose one-byte code keep accepts (an extended key goes whole, its
// two bytes together); the kept keys stay in their order. Pumps messages first.
void dropWaitingKeys(bool (*keep)(uint8_t code));
// Reads one line with echo until Enter: at most capacity - 2 characters (32..255; Backspace takes one
// back), then CR LF. Returns the bytes stored, line end included.
uint16_t readConsoleLine(char* buffer, uint16_t capacity);

// Window settings, clipboard and delay.
// Waits ms milliseconds on timer 100, dispatching every message (keys stay queued); returns at once
// when no timer can be had.
void delayMs(uint16_t ms);
void copyToClipboard(const char* text);                    // CF_TEXT; nothing happens without a clipboard
void pasteFromClipboard(char* buffer, uint16_t capacity);  // at most capacity - 1 characters and a NUL

// Inspection of the console's state, for tests and diagnostics. Cells count from 1; outside the
// screen, or while no window exists, a cell reads as 0.
uint8_t consoleCharAt(int column, int row);
uint8_t consoleAttributeAt(int column, int row);
uint8_t consoleTextAttribute();  // background in the high 4 bits
bool consoleSlowScroll();        // pixel-copy scrolling chosen by the settings
bool consoleWindowExists();
uint16_t queuedKeyCount();       // bytes waiting: the key buffer's 64, then those waiting behind it (0..4160)
uint8_t queuedKeyAt(int index);  // 0-based, oldest first; 0 past the count
// Forgets every console state (window, keys, streams, exit hook) as at program start; only tests call
// it, after resetting the platform, so that tests can share one process.
void resetConsoleForTest();
