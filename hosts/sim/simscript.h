// The sim host's keyboard script (its format is in hosts/sim/README.md) read into events: a pure
// function of the text, as the terminal's key decoder is, tested and fuzzed on its own.
#pragma once
#include <cstdint>

constexpr int simScriptEventLimit = 16384;  // events of one script
constexpr int simScriptTextBytes = 262144;  // the clipboard texts and key labels of one script
constexpr int simScriptLineBytes = 2048;    // the longest directive, its line end left out
constexpr int simScriptErrorBytes = 256;    // what is wrong with a line, NUL included

enum class SimEventKind : uint8_t { key, close, clipboard, time, nothing };

struct SimScriptEvent {
  SimEventKind kind;
  bool timed;  // comes delayMs after the previous event; else when the program idles
  uint64_t delayMs;
  int virtualKey;      // key: a VK_ code
  unsigned modifiers;  // key: hostShift | hostCtrl | hostAlt
  uint8_t character;   // key: the Windows Latin-1 character it makes, 0 for none
  int text;            // key: offset of its label in the pool (UTF-8); clipboard: of its Windows Latin-1 text
  int seconds;         // time: seconds since midnight
};

struct SimScript {
  SimScriptEvent events[simScriptEventLimit];
  int eventCount;
  char texts[simScriptTextBytes];  // NUL-terminated texts, one after the other
  int textsUsed;
};

struct SimScriptError {
  int line;                        // 1-based
  char what[simScriptErrorBytes];  // "unknown key: Foo"
};

// Reads a whole script into script; false with the first malformed line and what is wrong with it
// (script then holds nothing to use).
bool parseSimScript(const char* text, SimScript& script, SimScriptError& error);
// A time of day "HH:MM" or "HH:MM:SS" (of the script's time and of VERBIA_SIM_CLOCK) as seconds since
// midnight; false for anything else.
bool parseSimClock(const char* text, int* seconds);
