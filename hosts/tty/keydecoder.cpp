#include "hosts/tty/keydecoder.h"

#include "platform/codepage.h"
#include "platform/host.h"
#include "platform/platform.h"

namespace {

// Keys named by the final byte of CSI 1;m X or SS3 X.
struct FinalKey {
  uint8_t final;
  int virtualKey;
  unsigned modifiers;
};
const FinalKey finalKeys[] = {
    {'A', VK_UP, 0},   {'B', VK_DOWN, 0}, {'C', VK_RIGHT, 0},       {'D', VK_LEFT, 0},
    {'H', VK_HOME, 0}, {'F', VK_END, 0},  {'P', VK_F1, 0},          {'Q', VK_F2, 0},
    {'R', VK_F3, 0},   {'S', VK_F4, 0},   {'Z', VK_TAB, hostShift},
};

// Keys named by the first parameter of CSI n;m ~ (xterm, and tmux's Home/End as 1 and 4).
struct TildeKey {
  int number;
  int virtualKey;
};
const TildeKey tildeKeys[] = {
    {1, VK_HOME}, {2, VK_INSERT}, {3, VK_DELETE}, {4, VK_END},  {5, VK_PRIOR}, {6, VK_NEXT}, {7, VK_HOME},
    {8, VK_END},  {11, VK_F1},    {12, VK_F2},    {13, VK_F3},  {14, VK_F4},   {15, VK_F5},  {17, VK_F6},
    {18, VK_F7},  {19, VK_F8},    {20, VK_F9},    {21, VK_F10}, {23, VK_F11},  {24, VK_F12},
};

// The keypad in application mode (SS3 and a lower-case final): the characters it types.
struct KeypadKey {
  uint8_t final;
  uint8_t character;
};
const KeypadKey keypadKeys[] = {
    {'j', '*'}, {'k', '+'}, {'l', ','}, {'m', '-'}, {'n', '.'}, {'o', '/'}, {'p', '0'}, {'q', '1'}, {'r', '2'},
    {'s', '3'}, {'t', '4'}, {'u', '5'}, {'v', '6'}, {'w', '7'}, {'x', '8'}, {'y', '9'}, {'X', '='},
};

enum class Parse { complete, incomplete, invalid };

constexpr uint8_t escape = 0x1b;
constexpr int csiParameterLimit = 4;

TtyKey key(int virtualKey, unsigned modifiers, uint8_t character) {
  return TtyKey{virtualKey, modifiers, character, false};
}

// The modifier parameter of xterm: 1 + (Shift 1 | Alt 2 | Ctrl 4 | Meta 8), Meta taken as Alt.
unsigned modifiersFromParameter(int m) {
  if (m < 2) return 0;
  unsigned bits = static_cast<unsigned>(m - 1);
  unsigned mods = 0;
  if (bits & 1) mods |= hostShift;
  if (bits & 2) mods |= hostAlt;
  if (bits & 4) mods |= hostCtrl;
  if (bits & 8) mods |= hostAlt;
  return mods;
}

// The key that types a character code (a Unicode code point), with modifiers; false for a control
// code. A character Windows Latin-1 lacks (an emoji, a letter of another alphabet) is the platform's
// VK_PACKET, a key without a character, so that the program can say it cannot take it.
bool keyFromCode(uint32_t code, unsigned mods, TtyKey& out) {
  bool ctrl = (mods & hostCtrl) != 0;
  switch (code) {
    case 13: out = key(VK_RETURN, mods, 13); return true;
    case 9: out = key(VK_TAB, mods, ctrl ? 0 : 9); return true;  // Ctrl+Tab types nothing
    case 27: out = key(VK_ESCAPE, mods, 27); return true;
    case 127: out = key(VK_BACK, mods, 8); return true;
    case 8: out = key(VK_BACK, mods | hostCtrl, 8); return true;
    case 32: out = key(VK_SPACE, mods, 32); return true;
    default: break;
  }
  if (code >= 'a' && code <= 'z') {
    uint8_t upper = static_cast<uint8_t>(code - 32);
    uint8_t c = ctrl ? static_cast<uint8_t>(upper & 0x1f) : (mods & hostShift) ? upper : static_cast<uint8_t>(code);
    out = key(upper, mods, c);
    return true;
  }
  if (code >= 'A' && code <= 'Z') {
    out = key(static_cast<int>(code), mods | hostShift,
              ctrl ? static_cast<uint8_t>(code & 0x1f) : static_cast<uint8_t>(code));
    return true;
  }
  if (code >= '0' && code <= '9') {
    out = key(static_cast<int>(code), mods, ctrl ? 0 : static_cast<uint8_t>(code));
    return true;
  }
  uint8_t byte;
  if (code < 32) return false;
  if (!cp1252FromUnicode(code, &byte)) {
    out = key(VK_PACKET, mods, 0);
    return true;
  }
  out = key(0, mods, byte);
  return true;
}

// A single byte typed on its own: control bytes by the terminal conventions, others as characters.
bool keyFromByte(uint8_t c, TtyKey& out) {
  switch (c) {
    case 13: out = key(VK_RETURN, 0, 13); return true;
    case 10: out = key(VK_RETURN, hostCtrl, 13); return true;  // Ctrl+J: Ctrl+Enter without modifyOtherKeys
    case 9: out = key(VK_TAB, 0, 9); return true;
    case 127: out = key(VK_BACK, 0, 8); return true;
    case 8: out = key(VK_BACK, hostCtrl, 8); return true;
    case 27: out = key(VK_ESCAPE, 0, 27); return true;
    case 0x1c: out = key(VK_CANCEL, hostCtrl, 0); return true;  // Ctrl+\ stands for Ctrl+Break
    case 0x11: out = TtyKey{0, 0, 0, true}; return true;        // Ctrl+Q stands for the window's Close
    case 0: out = key(VK_SPACE, hostCtrl, ' '); return true;    // Ctrl+Space
    default: break;
  }
  if (c >= 1 && c <= 26) {
    out = key('A' + c - 1, hostCtrl, c);
    return true;
  }
  if (c < 32) {
    out = key(0, hostCtrl, c);
    return true;
  }
  return keyFromCode(c, 0, out);
}

// A UTF-8 character at p; complete with its code point, incomplete, or invalid (not UTF-8).
Parse parseUtf8(const uint8_t* p, int n, int& used, uint32_t& code) {
  int length = getUtf8(reinterpret_cast<const char*>(p), n, &code);
  if (length < 0) return Parse::incomplete;
  if (length == 0) return Parse::invalid;
  used = length;
  return Parse::complete;
}

bool keyFromFinal(uint8_t final, unsigned mods, TtyKey& out) {
  for (const FinalKey& f : finalKeys) {
    if (f.final == final) {
      out = key(f.virtualKey, mods | f.modifiers, f.virtualKey == VK_TAB ? 9 : 0);
      return true;
    }
  }
  return false;
}

// CSI parameters final. A sequence that names no key (a private reply, a focus report, a mouse event)
// is complete but makes no key: ok is false.
Parse parseCsi(const uint8_t* p, int n, int& used, TtyKey& out, bool& ok) {
  int parameters[csiParameterLimit] = {0, 0, 0, 0};
  int parameterCount = 1;
  bool privateMarker = false;
  for (int i = 2; i < n; ++i) {
    uint8_t c = p[i];
    if (c >= '0' && c <= '9') {
      int& v = parameters[parameterCount - 1];
      if (v < 100000) v = v * 10 + (c - '0');
    } else if (c == ';') {
      if (parameterCount < csiParameterLimit) ++parameterCount;
    } else if (c == ':' || (c >= '<' && c <= '?') || (c >= 0x20 && c <= 0x2f)) {
      privateMarker = true;  // sub-parameters, private markers, intermediates: not keys we read
    } else if (c >= 0x40 && c <= 0x7e) {
      used = i + 1;
      ok = false;
      if (privateMarker) return Parse::complete;
      int first = parameters[0];
      unsigned mods = modifiersFromParameter(parameters[1]);
      if (c == '~') {
        if (first == 27 && parameterCount >= 3) {
          ok = keyFromCode(static_cast<uint32_t>(parameters[2]), modifiersFromParameter(parameters[1]), out);
          return Parse::complete;
        }
        for (const TildeKey& t : tildeKeys) {
          if (t.number == first) {
            out = key(t.virtualKey, mods, 0);
            ok = true;
          }
        }
        return Parse::complete;
      }
      if (c == 'u') {
        ok = keyFromCode(static_cast<uint32_t>(first), mods, out);
        return Parse::complete;
      }
      ok = keyFromFinal(c, mods, out);
      return Parse::complete;
    } else {
      return Parse::invalid;  // a control byte inside: the sequence was cut
    }
  }
  return Parse::incomplete;
}

// One key from the start of p: complete (used bytes, ok when it made a key), incomplete, or invalid.
Parse parseKey(const uint8_t* p, int n, int& used, TtyKey& out, bool& ok) {
  ok = true;
  if (p[0] == escape) {
    if (n < 2) return Parse::incomplete;
    if (p[1] == '[') return parseCsi(p, n, used, out, ok);
    if (p[1] == 'O') {
      if (n < 3) return Parse::incomplete;
      used = 3;
      if (keyFromFinal(p[2], 0, out)) return Parse::complete;
      if (p[2] == 'M') {
        out = key(VK_RETURN, 0, 13);
        return Parse::complete;
      }
      for (const KeypadKey& k : keypadKeys) {
        if (k.final == p[2]) return keyFromCode(k.character, 0, out) ? Parse::complete : Parse::invalid;
      }
      return Parse::invalid;
    }
    if (p[1] == escape) {
      // Esc Esc [ ... is Alt with a sequence; Esc Esc before anything else is the Esc key, then more.
      if (n < 3) return Parse::incomplete;
      if (p[2] != '[' && p[2] != 'O') {
        used = 1;
        out = key(VK_ESCAPE, 0, 27);
        return Parse::complete;
      }
    }
    // Esc before a key is Alt with that key (the terminal's meta-sends-escape).
    int innerUsed = 0;
    Parse inner = parseKey(p + 1, n - 1, innerUsed, out, ok);
    if (inner == Parse::incomplete) return inner;
    if (inner == Parse::invalid || (inner == Parse::complete && ok && out.close)) {
      // Esc before something that is no key: the Esc key on its own.
      used = 1;
      out = key(VK_ESCAPE, 0, 27);
      ok = true;
      return Parse::complete;
    }
    used = innerUsed + 1;
    out.modifiers |= hostAlt;
    return Parse::complete;
  }
  if (p[0] >= 0x80) {
    uint32_t code = 0;
    Parse parse = parseUtf8(p, n, used, code);
    if (parse != Parse::complete) return parse;
    ok = keyFromCode(code, 0, out);
    return Parse::complete;
  }
  used = 1;
  ok = keyFromByte(p[0], out);
  return Parse::complete;
}

void dropFront(TtyKeyDecoder& d, int count) {
  for (int i = count; i < d.count; ++i) d.pending[i - count] = d.pending[i];
  d.count -= count;
}

// Takes every complete key from the front of the pending bytes. With atTimeout, what cannot complete
// any more is taken as it stands.
int drain(TtyKeyDecoder& d, TtyKey out[ttyKeysPerFeed], bool atTimeout) {
  int made = 0;
  while (d.count > 0 && made < ttyKeysPerFeed) {
    int used = 0;
    TtyKey k{};
    bool ok = false;
    Parse parse = parseKey(d.pending, d.count, used, k, ok);
    if (parse == Parse::incomplete && !atTimeout) break;
    if (parse == Parse::complete) {
      if (ok) out[made++] = k;
      dropFront(d, used);
      continue;
    }
    // Invalid, or unfinished at the timeout.
    uint8_t first = d.pending[0];
    if (first == escape) {
      if (d.count == 1) {
        out[made++] = key(VK_ESCAPE, 0, 27);
        dropFront(d, 1);
      } else if (d.pending[1] == escape) {
        out[made++] = key(VK_ESCAPE, 0, 27);  // Esc Esc: two presses of Esc
        dropFront(d, 1);
      } else if (d.count == 2 && parse == Parse::incomplete) {
        // Esc [ or Esc O with nothing after: Alt with that character.
        if (keyFromCode(d.pending[1], hostAlt, k)) out[made++] = k;
        dropFront(d, 2);
      } else {
        d.count = 0;  // an escape sequence cut short: no key can be made of it
      }
    } else if (first >= 0x80) {
      // Not UTF-8: a terminal that sends Latin-1.
      if (keyFromCode(first, 0, k)) out[made++] = k;
      dropFront(d, 1);
    } else {
      dropFront(d, 1);
    }
  }
  return made;
}

}  // namespace

int decodeTtyByte(TtyKeyDecoder& decoder, uint8_t byte, TtyKey out[ttyKeysPerFeed]) {
  if (decoder.count == ttyPendingBytes) decoder.count = 0;  // garbage that never ends: start over
  decoder.pending[decoder.count++] = byte;
  return drain(decoder, out, false);
}

bool ttyDecoderPending(const TtyKeyDecoder& decoder) { return decoder.count > 0; }

int flushTtyDecoder(TtyKeyDecoder& decoder, TtyKey out[ttyKeysPerFeed]) { return drain(decoder, out, true); }
