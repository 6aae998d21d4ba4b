/*
 * Turns the text of a keyboard script into a flat list of events and a pool of their texts, which
 * the simulated host then plays. parseSimScript feeds the lines one at a time to parseLine, which
 * chooses by the first word. Words that make events end in parseAdd, which gives the event the
 * wait gathered so far and clears it; wait and pace change only the parser's state. The first bad
 * line ends the parse through parseFail and leaves the script partly filled, so the caller needs a
 * slot it can give up.
 */
#include "hosts/sim/simscript.h"

#include <cstdio>
#include <cstring>

#include "platform/codepage.h"
#include "platform/host.h"
#include "platform/platform.h"

namespace {

struct KeyName {
  const char* name;
  int virtualKey;
};

// Compared without regard to case, so "enter" works too. Letters and digits are missing because
// parseKey works them out from the character itself.
constexpr KeyName keyNames[] = {
    {"Enter", VK_RETURN},   {"Esc", VK_ESCAPE},    {"Escape", VK_ESCAPE}, {"Tab", VK_TAB},
    {"Backspace", VK_BACK}, {"Space", VK_SPACE},   {"Delete", VK_DELETE}, {"Insert", VK_INSERT},
    {"Home", VK_HOME},      {"End", VK_END},       {"PageUp", VK_PRIOR},  {"PageDown", VK_NEXT},
    {"Up", VK_UP},          {"Down", VK_DOWN},     {"Left", VK_LEFT},     {"Right", VK_RIGHT},
    {"F1", VK_F1},          {"F2", VK_F2},         {"F3", VK_F3},         {"F4", VK_F4},
    {"F5", VK_F5},          {"F6", VK_F6},         {"F7", VK_F7},         {"F8", VK_F8},
    {"F9", VK_F9},          {"F10", VK_F10},       {"F11", VK_F11},       {"F12", VK_F12},
    {"Break", VK_PAUSE},    {"Packet", VK_PACKET},  // what a host gives for a character outside Windows Latin-1
};

// The US layout's punctuation keys: virtual key, character without and with Shift.
struct PunctuationKey {
  int virtualKey;
  char plain, shifted;
};
constexpr PunctuationKey punctuationKeys[] = {
    {0xBA, ';', ':'}, {0xBB, '=', '+'}, {0xBC, ',', '<'},  {0xBD, '-', '_'}, {0xBE, '.', '>'},  {0xBF, '/', '?'},
    {0xC0, '`', '~'}, {0xDB, '[', '{'}, {0xDC, '\\', '|'}, {0xDD, ']', '}'}, {0xDE, '\'', '"'},
};
// Indexed by the digit: Shift+5 gives the entry at 5, which is %.
constexpr char shiftedDigits[] = ")!@#$%^&*(";
// Latin-1 letters 0xC0..0xFF and the key of their bare letter (0: no letter key).
constexpr char baseLetters[] = "AAAAAAACEEEEIIIIDNOOOOO\0OUUUUY\0\0AAAAAAACEEEEIIIIDNOOOOO\0OUUUUY\0Y";

// The first word is a piece of a line with no NUL of its own, hence its length. Only ASCII letters
// are compared without case.
bool sameWord(const char* a, int length, const char* b) {
  if (static_cast<int>(std::strlen(b)) != length) return false;
  for (int i = 0; i < length; ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x + 32);
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y + 32);
    if (x != y) return false;
  }
  return true;
}

// The character a named key makes with its modifiers, as the platform's keyboard gives it.
uint8_t keyCharacter(int vk, unsigned modifiers) {
  bool shift = (modifiers & hostShift) != 0, ctrl = (modifiers & hostCtrl) != 0, alt = (modifiers & hostAlt) != 0;
  if (vk >= 'A' && vk <= 'Z') {
    // Ctrl+A to Ctrl+Z give the control characters 1 to 26, so Ctrl+C gives 3. With Alt as well
    // there is no character.
    if (ctrl) return alt ? 0 : static_cast<uint8_t>(vk - 'A' + 1);
    // Shift makes a capital only without Alt; otherwise adding 32 gives the small letter, as 'A'
    // (65) becomes 'a' (97).
    return static_cast<uint8_t>(shift && !alt ? vk : vk + 32);
  }
  if (vk >= '0' && vk <= '9') {
    if (ctrl) return 0;
    return static_cast<uint8_t>(shift && !alt ? shiftedDigits[vk - '0'] : vk);
  }
  switch (vk) {
    case VK_SPACE: return ' ';
    case VK_RETURN: return 13;
    case VK_ESCAPE: return 27;
    case VK_BACK: return 8;
    case VK_TAB: return ctrl ? 0 : 9;
    default: return 0;
  }
}

// The key that types a Latin-1 character, with Shift where the character needs it.
void keyForCharacter(uint8_t c, int* vk, unsigned* modifiers) {
  *modifiers = 0;
  *vk = 0;
  // Virtual keys of letters are the codes of their capitals, so a small letter is moved up by 32.
  // A character that no branch finds a key for keeps key 0, and its event still carries the
  // character.
  if (c >= 'a' && c <= 'z') {
    *vk = c - 32;
  } else if (c >= 'A' && c <= 'Z') {
    *vk = c;
    *modifiers = hostShift;
  } else if (c >= '0' && c <= '9') {
    *vk = c;
  } else if (c == ' ') {
    *vk = VK_SPACE;
  } else if (c == '\t') {
    *vk = VK_TAB;
  } else if (c >= 0xC0) {
    // For 0xC9 the index is 9 and the key E; 0xE9 has index 41 and the same key. An entry of 0
    // leaves the key at 0.
    char base = baseLetters[c - 0xC0];
    if (base != 0) *vk = base;
    // The capitals lie below 0xE0, so only they get Shift.
    if (c < 0xE0 && base != 0) *modifiers = hostShift;
  } else {
    for (const PunctuationKey& k : punctuationKeys) {
      if (k.plain == static_cast<char>(c)) *vk = k.virtualKey;
      if (k.shifted == static_cast<char>(c)) {
        *vk = k.virtualKey;
        *modifiers = hostShift;
      }
    }
    // Finds the signs above the digits: ! stands at index 1, so it is the key 1 with Shift.
    for (int d = 0; d < 10; ++d) {
      if (shiftedDigits[d] == static_cast<char>(c)) {
        *vk = '0' + d;
        *modifiers = hostShift;
      }
    }
  }
}

// What one line hands to the next. waitSeen is kept apart from pendingWait because a wait of 0
// differs from none: the host delivers an event timed at 0 ms together with the one before it, but
// holds an untimed one back until the program is idle. paceMs stays until the next pace line.
struct Parser {
  SimScript& script;
  SimScriptError& error;
  uint64_t pendingWait;
  bool waitSeen;
  uint64_t paceMs;
};

// detail is length bytes of the line (the whole of what follows when length is -1).
bool parseFail(Parser& p, const char* what, const char* detail, int length = -1) {
  // A long detail is cut to what the message holds.
  if (std::snprintf(p.error.what, sizeof p.error.what, "%s%.*s", what, length, detail) < 0) p.error.what[0] = 0;
  // The result is false in every case, so a caller can fail and return in one statement.
  return false;
}

// Copies a text with a NUL into the pool and returns its offset, or -1 when it does not fit. In an
// empty pool "abc" gets offset 0 and takes 4 bytes, so the next text gets 4.
int parsePoolText(Parser& p, const char* text, int length) {
  SimScript& s = p.script;
  if (s.textsUsed + length + 1 > simScriptTextBytes) return -1;
  int at = s.textsUsed;
  std::memcpy(s.texts + at, text, static_cast<size_t>(length));
  s.texts[at + length] = 0;
  s.textsUsed += length + 1;
  return at;
}

// Sets timed and delayMs itself, whatever the caller put there. Clearing the wait afterwards makes
// it count for one event only.
bool parseAdd(Parser& p, SimScriptEvent e) {
  SimScript& s = p.script;
  if (s.eventCount >= simScriptEventLimit) return parseFail(p, "too many events", "");
  e.timed = p.waitSeen;
  e.delayMs = p.pendingWait;
  p.waitSeen = false;
  p.pendingWait = 0;
  s.events[s.eventCount++] = e;
  return true;
}

bool parseAddKey(Parser& p, int vk, unsigned modifiers, uint8_t character, const char* label, int labelLength) {
  int text = parsePoolText(p, label, labelLength);
  if (text < 0) return parseFail(p, "script too long", "");
  return parseAdd(p, SimScriptEvent{SimEventKind::key, false, 0, vk, modifiers, character, text, 0});
}

// The Windows Latin-1 character of the UTF-8 at text (length bytes) and its length there; 0 for bytes
// that are not UTF-8 or a character code page 1252 lacks.
int scriptCharacter(const char* text, int length, uint8_t* c) {
  uint32_t code;
  int size = getUtf8(text, length, &code);
  return size > 0 && cp1252FromUnicode(code, c) ? size : 0;
}

bool notLatin1(Parser& p, const char* arg, int argLength) {
  return parseFail(p, "not a Latin-1 character in: ", arg, argLength);
}
bool parseNumber(const char* text, int length, uint64_t* value) {
  // Twelve digits fit easily in 64 bits, so the sum below cannot overflow. Signs and blanks are
  // refused.
  if (length == 0 || length > 12) return false;
  uint64_t v = 0;
  for (int i = 0; i < length; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    v = v * 10 + static_cast<uint64_t>(text[i] - '0');
  }
  *value = v;
  return true;
}

bool parseKey(Parser& p, const char* text, int length) {
  unsigned modifiers = 0;
  const char* name = text;
  int nameLength = length;
  for (;;) {
    const char* plus = static_cast<const char*>(std::memchr(name, '+', static_cast<size_t>(nameLength)));
    // A plus at the very end is not taken as a separator, so at least one character is left for
    // the key name. "Ctrl+" therefore fails as an unknown key.
    if (plus == nullptr || plus == name + nameLength - 1) break;
    int prefix = static_cast<int>(plus - name);
    if (sameWord(name, prefix, "Ctrl")) {
      modifiers |= hostCtrl;
    } else if (sameWord(name, prefix, "Shift")) {
      modifiers |= hostShift;
    } else if (sameWord(name, prefix, "Alt")) {
      modifiers |= hostAlt;
    } else {
      return parseFail(p, "unknown modifier in key: ", text);
    }
    // Drops the modifier and its plus, so "Ctrl+Shift+F5" goes on as "Shift+F5" and then "F5".
    nameLength -= prefix + 1;
    name = plus + 1;
  }
  int vk = 0;
  if (nameLength == 1 && ((name[0] | 0x20) >= 'a' && (name[0] | 0x20) <= 'z')) {
    // Clearing bit 0x20 gives the capital, which is the virtual key, so "key a" and "key A" are
    // the same. A capital needs Shift+ in front.
    vk = name[0] & ~0x20;
  } else if (nameLength == 1 && name[0] >= '0' && name[0] <= '9') {
    vk = name[0];
  } else {
    for (const KeyName& k : keyNames) {
      if (sameWord(name, nameLength, k.name)) vk = k.virtualKey;
    }
  }
  if (vk == 0) return parseFail(p, "unknown key: ", text);
  if (vk == VK_PAUSE && (modifiers & hostCtrl) != 0) vk = VK_CANCEL;  // Ctrl+Break
  uint8_t c = vk == VK_PAUSE || vk == VK_CANCEL ? 0 : keyCharacter(vk, modifiers);
  // The label is the key as the script wrote it, modifiers included; the host traces it.
  return parseAddKey(p, vk, modifiers, c, text, length);
}

bool parseLine(Parser& p, const char* begin, int length) {
  int i = 0;
  while (i < length && (begin[i] == ' ' || begin[i] == '\t')) ++i;
  if (i == length || begin[i] == '#') return true;
  const char* word = begin + i;
  int w = 0;
  while (i + w < length && begin[i + w] != ' ' && begin[i + w] != '\t') ++w;
  // The argument: everything after the one blank that follows the word, as written.
  const char* arg = word + w + (i + w < length ? 1 : 0);
  int argLength = static_cast<int>(begin + length - arg);
  // For the words that take no text, blanks around the argument do not matter.
  const char* trimmedArg = arg;
  // type and clipboard use arg and keep their blanks; the words with a name, number or time use
  // the trimmed form.
  int trimmedLength = argLength;
  while (trimmedLength > 0 && (*trimmedArg == ' ' || *trimmedArg == '\t')) {
    ++trimmedArg;
    --trimmedLength;
  }
  while (trimmedLength > 0 && (trimmedArg[trimmedLength - 1] == ' ' || trimmedArg[trimmedLength - 1] == '\t')) {
    --trimmedLength;
  }
  char text[simScriptLineBytes];
  // An argument that passes fits in text with its NUL, which the copies made of it below depend
  // on.
  if (argLength >= static_cast<int>(sizeof text)) return parseFail(p, "line too long", "");

  if (sameWord(word, w, "type")) {
    for (int k = 0; k < argLength;) {
      uint8_t c;
      int size = scriptCharacter(arg + k, argLength - k, &c);
      if (size == 0) return notLatin1(p, arg, argLength);
      int vk;
      unsigned modifiers;
      keyForCharacter(c, &vk, &modifiers);
      // The pace goes between characters, not before the first, which keeps whatever wait came
      // earlier. With pace 50, "type ab" times only b, 50 ms after a. With no pace, b is untimed
      // and waits until the program is idle.
      if (k > 0 && p.paceMs > 0) {
        p.waitSeen = true;
        p.pendingWait = p.paceMs;
      }
      // The label is the character as the script wrote it, in quotes.
      char label[utf8MaxBytes + 2];
      label[0] = '\'';
      // The label has no NUL; parsePoolText takes its length and adds one.
      std::memcpy(label + 1, arg + k, static_cast<size_t>(size));
      label[size + 1] = '\'';
      if (!parseAddKey(p, vk, modifiers, c, label, size + 2)) return false;
      k += size;
    }
    return true;
  }
  if (sameWord(word, w, "key")) {
    if (trimmedLength == 0) return parseFail(p, "key needs a name", "");
    std::memcpy(text, trimmedArg, static_cast<size_t>(trimmedLength));
    text[trimmedLength] = 0;
    return parseKey(p, text, trimmedLength);
  }
  if (sameWord(word, w, "wait") || sameWord(word, w, "pace")) {
    uint64_t ms;
    if (!parseNumber(trimmedArg, trimmedLength, &ms)) {
      return parseFail(p, "not a number of milliseconds: ", arg, argLength);
    }
    if (sameWord(word, w, "pace")) {
      p.paceMs = ms;
    } else {
      // Waits in a row add up: 100 and then 50 delay the next event by 150.
      p.pendingWait += ms;
      p.waitSeen = true;
    }
    return true;
  }
  if (sameWord(word, w, "close")) {
    return parseAdd(p, SimScriptEvent{SimEventKind::close, false, 0, 0, 0, 0, -1, 0});
  }
  if (sameWord(word, w, "clipboard")) {
    int n = 0;
    for (int k = 0; k < argLength; ++n) {
      // A character takes at least one byte in the script and exactly one in text, so n never gets
      // ahead of k.
      int size = scriptCharacter(arg + k, argLength - k, reinterpret_cast<uint8_t*>(text + n));
      if (size == 0) return notLatin1(p, arg, argLength);
      k += size;
    }
    int at = parsePoolText(p, text, n);
    if (at < 0) return parseFail(p, "script too long", "");
    return parseAdd(p, SimScriptEvent{SimEventKind::clipboard, false, 0, 0, 0, 0, at, 0});
  }
  if (sameWord(word, w, "time")) {
    std::memcpy(text, trimmedArg, static_cast<size_t>(trimmedLength));
    // parseSimClock reads up to a NUL, which a piece of the line lacks.
    text[trimmedLength] = 0;
    int seconds;
    if (!parseSimClock(text, &seconds)) return parseFail(p, "not a time of day HH:MM[:SS]: ", text);
    return parseAdd(p, SimScriptEvent{SimEventKind::time, false, 0, 0, 0, 0, -1, seconds});
  }
  std::memcpy(text, word, static_cast<size_t>(w));
  text[w] = 0;
  return parseFail(p, "unknown word: ", text);
}

}  // namespace

bool parseSimClock(const char* text, int* seconds) {
  int h = 0, m = 0, s = 0;
  char tail = 0;
  int got = std::sscanf(text, "%d:%d:%d%c", &h, &m, &s, &tail);
  // Two numbers are hours and minutes, three add the seconds; a fourth result is a character after
  // the seconds, as in "12:30:15x", and is refused. "7:05" gives 7 * 3600 + 5 * 60 = 25500.
  if (got < 2 || got > 3 || h < 0 || h > 23 || m < 0 || m > 59 || s < 0 || s > 59) return false;
  *seconds = h * 3600 + m * 60 + s;
  return true;
}

bool parseSimScript(const char* text, SimScript& script, SimScriptError& error) {
  // Emptied before anything is read, so the slot may hold an old script. A null text counts as an
  // empty script.
  script.eventCount = 0;
  script.textsUsed = 0;
  error.line = 0;
  error.what[0] = 0;
  Parser p{script, error, 0, false, 0};
  const char* s = text != nullptr ? text : "";
  while (*s != 0) {
    // Blank and comment lines count too, so the number in a message matches the line in the file.
    ++error.line;
    const char* end = s;
    while (*end != 0 && *end != '\n') ++end;
    int length = static_cast<int>(end - s);
    // Accepts files with CR LF line ends; a CR left in place would become part of a typed text.
    if (length > 0 && s[length - 1] == '\r') --length;
    if (!parseLine(p, s, length)) return false;
    s = *end == '\n' ? end + 1 : end;
  }
  if (p.waitSeen) {  // a last wait keeps the program alive until its time
    if (!parseAdd(p, SimScriptEvent{SimEventKind::nothing, false, 0, 0, 0, 0, -1, 0})) return false;
  }
  return true;
}
