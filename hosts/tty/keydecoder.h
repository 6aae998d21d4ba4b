// Terminal input to key events: a table-driven decoder of the xterm and tmux sequences (function and
// cursor keys in both modes, the modifier parameter, modifyOtherKeys in its CSI 27;m;code~ and
// CSI code;m u forms), control bytes, UTF-8 characters and the Esc prefix that stands for Alt.
#pragma once
#include <cstdint>

constexpr int ttyPendingBytes = 32;      // bytes of an unfinished sequence kept while more may come
constexpr int ttyKeysPerFeed = 8;        // keys one call can complete
constexpr int ttyEscapeTimeoutMs = 100;  // an Esc with nothing after it for this long is the Esc key

struct TtyKey {
  int virtualKey;      // VK_ code, 0 for a character without a key of its own
  unsigned modifiers;  // hostShift | hostCtrl | hostAlt
  uint8_t character;   // the Windows Latin-1 character the key makes, 0 for none
  bool close;          // not a key: the user asks to close the window
};

struct TtyKeyDecoder {
  uint8_t pending[ttyPendingBytes];
  int count = 0;
};

// Feeds one byte from the terminal; stores the keys it completes in out and returns their number.
int decodeTtyByte(TtyKeyDecoder& decoder, uint8_t byte, TtyKey out[ttyKeysPerFeed]);
// True while held bytes may still become a longer sequence (a lone Esc, half a UTF-8 character).
bool ttyDecoderPending(const TtyKeyDecoder& decoder);
// After the timeout: the held bytes taken as they stand (a lone Esc is the Esc key, a lone high byte a
// Latin-1 character, an unfinished escape sequence is dropped). Returns the number of keys.
int flushTtyDecoder(TtyKeyDecoder& decoder, TtyKey out[ttyKeysPerFeed]);
