// The simulated host: a virtual clock, a scripted keyboard, an in-memory 80 x 25 screen, a recorded
// sound device and a trace of what a user would see and hear. Selected with VERBIA_HOST=sim; the
// script and trace formats are in hosts/sim/README.md. In-process tests drive it through the calls
// below.
#pragma once
#include <cstdint>

#include "platform/host.h"

extern const HostBootstrap simHost;

// Replaces the script events not yet delivered with those of text (the keyboard script format); a
// leading wait counts from now. False with a message naming the line when the text is malformed (the
// events then stay as they were).
bool simLoadScript(const char* text, char* error, int errorSize);
int simPendingEvents();  // script events not yet delivered

// The trace, one line per event, each "MS WHAT ...", as written to VERBIA_SIM_TRACE.
int simTraceLineCount();
const char* simTraceLine(int index);  // 0-based; "" outside the trace
void simClearTrace();

// The screen, columns 1..80 and rows 1..25.
bool simScreenRow(int row, char* utf8, int size);   // the row as UTF-8, trailing blanks cut
uint8_t simScreenChar(int column, int row);         // Latin-1
uint32_t simScreenForeground(int column, int row);  // 0x00BBGGRR
uint32_t simScreenBackground(int column, int row);
bool simCaret(int* column, int* row);  // false while the caret is hidden
bool simWindowVisible();
const char* simWindowTitle();  // UTF-8

// The clipboard, Latin-1.
bool simClipboard(char* latin1, int size);  // false when it holds no text
void simSetClipboard(const char* latin1);

uint64_t simNowMs();
// With no device waveOutOpen fails, as on a machine without sound (also VERBIA_SIM_SOUND=none).
void simSetSoundDevice(bool present);
int simQueuedSoundBlocks();  // blocks written and not yet played or reset

// Forgets script, trace, screen, clipboard and queued sound; the clock keeps its time.
void simResetForTest();
