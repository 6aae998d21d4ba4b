// The simulated host. Time is virtual: it moves only while the program waits, and then jumps to the next
// thing that can happen (a timer, the end of a sound block, the next scripted key), so a run is fast and
// gives the same trace every time.
#include "hosts/sim/sim.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/platform.h"

namespace {

constexpr int columns = 80, rows = 25;
constexpr int maxEvents = 16384;            // script events
constexpr int textPoolBytes = 262144;       // clipboard texts of a script
constexpr int traceBytes = 4 << 20;         // trace kept in memory for in-process tests
constexpr int maxTraceLines = 65536;
constexpr int traceLineBytes = 2048;
constexpr int clipboardBytes = 65536;
constexpr int titleBytes = 512;
constexpr int maxBlocks = 512;              // sound blocks queued on the device
constexpr int errorBytes = 256;
constexpr int scriptFileLimitBytes = 4 << 20;
constexpr uint64_t never = UINT64_MAX;
constexpr uint64_t defaultTimeLimitMs = 3600000;  // an hour of virtual time ends any run
constexpr int starvedExitCode = 3;

enum class EventKind : uint8_t { key, close, clipboard, time, nothing };

struct ScriptEvent {
  EventKind kind;
  bool timed;         // comes delayMs after the previous event; else when the program idles
  uint64_t delayMs;
  int virtualKey;
  unsigned modifiers;
  uint8_t character;
  int text;           // clipboard: offset in the text pool; key: offset of its label
  int seconds;        // time: seconds since midnight
};

struct SoundBlock {
  uintptr_t tag;
  uint32_t bytes;
  uint64_t startUs, endUs;
};

}  // namespace

static struct {
  bool initialised = false;
  bool shutDown = false;
  uint64_t now = 0;
  uint64_t timeLimitMs = defaultTimeLimitMs;
  // script
  ScriptEvent events[maxEvents];
  int eventCount = 0, nextEvent = 0;
  uint64_t lastEventMs = 0;
  char pool[textPoolBytes];
  int poolUsed = 0;
  ScriptEvent parsedEvents[maxEvents];  // a script being parsed, kept apart until it is known good
  char parsedPool[textPoolBytes];
  // trace
  FILE* traceFile = nullptr;
  char trace[traceBytes];
  int traceUsed = 0;
  int lineStart[maxTraceLines];
  int lineCount = 0;
  // screen
  uint8_t chars[rows][columns];
  uint32_t fg[rows][columns], bg[rows][columns];
  bool caretVisible = false;
  int caretColumn = 0, caretRow = 0;
  bool windowVisible = false;
  char title[titleBytes] = {};
  // clipboard
  char clipboard[clipboardBytes] = {};
  bool clipboardHasText = false;
  // clock of the day
  int daySeconds = 12 * 3600;
  uint64_t dayBaseMs = 0;
  // sound
  bool soundPresent = true;
  int rate = 0, bits = 0, channels = 0;
  SoundBlock blocks[maxBlocks];
  int firstBlock = 0, blockCount = 0;
  uint64_t playheadUs = 0;
  bool boxUp = false;  // a message box waits for its answer
} sim;

// ---- text helpers -------------------------------------------------------------------------------

static int latin1ToUtf8(const uint8_t* text, int count, char* out, int size) {
  int n = 0;
  for (int i = 0; i < count && text[i] != 0; ++i) {
    uint8_t c = text[i];
    if (c < 0x80) {
      if (n + 1 >= size) break;
      out[n++] = static_cast<char>(c);
    } else {
      if (n + 2 >= size) break;
      out[n++] = static_cast<char>(0xC0 | (c >> 6));
      out[n++] = static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  if (size > 0) out[n] = 0;
  return n;
}

static void latin1Line(const char* latin1, char* out, int size) {
  latin1ToUtf8(reinterpret_cast<const uint8_t*>(latin1), static_cast<int>(std::strlen(latin1)), out, size);
  for (char* p = out; *p != 0; ++p) {
    if (*p == '\n' || *p == '\r') *p = ' ';  // one event, one line
  }
}

// Code page 850 to UTF-8, for the DOS paths of sound files.
static void oemLine(const char* oem, char* out, int size) {
  char ansi[traceLineBytes];
  std::snprintf(ansi, sizeof ansi, "%s", oem);
  OemToAnsi(ansi, ansi);
  latin1Line(ansi, out, size);
}

// ---- trace --------------------------------------------------------------------------------------

static void traceLine(const char* format, ...) {
  char line[traceLineBytes];
  int n = std::snprintf(line, sizeof line, "%llu ", static_cast<unsigned long long>(sim.now));
  va_list args;
  va_start(args, format);
  std::vsnprintf(line + n, sizeof line - static_cast<size_t>(n), format, args);
  va_end(args);
  if (sim.traceFile != nullptr) {
    std::fprintf(sim.traceFile, "%s\n", line);
    std::fflush(sim.traceFile);
  }
  int length = static_cast<int>(std::strlen(line));
  if (sim.lineCount < maxTraceLines && sim.traceUsed + length + 1 <= traceBytes) {
    sim.lineStart[sim.lineCount++] = sim.traceUsed;
    std::memcpy(sim.trace + sim.traceUsed, line, static_cast<size_t>(length) + 1);
    sim.traceUsed += length + 1;
  }
}

int simTraceLineCount() { return sim.lineCount; }

const char* simTraceLine(int index) {
  if (index < 0 || index >= sim.lineCount) return "";
  return sim.trace + sim.lineStart[index];
}

void simClearTrace() {
  sim.lineCount = 0;
  sim.traceUsed = 0;
}

// ---- the script ---------------------------------------------------------------------------------

namespace {

struct KeyName {
  const char* name;
  int virtualKey;
};

constexpr KeyName keyNames[] = {
    {"Enter", VK_RETURN}, {"Esc", VK_ESCAPE}, {"Escape", VK_ESCAPE}, {"Tab", VK_TAB},
    {"Backspace", VK_BACK}, {"Space", VK_SPACE}, {"Delete", VK_DELETE}, {"Insert", VK_INSERT},
    {"Home", VK_HOME}, {"End", VK_END}, {"PageUp", VK_PRIOR}, {"PageDown", VK_NEXT}, {"Up", VK_UP},
    {"Down", VK_DOWN}, {"Left", VK_LEFT}, {"Right", VK_RIGHT}, {"F1", VK_F1}, {"F2", VK_F2},
    {"F3", VK_F3}, {"F4", VK_F4}, {"F5", VK_F5}, {"F6", VK_F6}, {"F7", VK_F7}, {"F8", VK_F8},
    {"F9", VK_F9}, {"F10", VK_F10}, {"F11", VK_F11}, {"F12", VK_F12}, {"Break", VK_PAUSE},
    {"Packet", VK_PACKET},  // what a host gives for a character outside Windows Latin-1
};

// The US layout's punctuation keys: virtual key, character without and with Shift.
struct PunctuationKey {
  int virtualKey;
  char plain, shifted;
};
constexpr PunctuationKey punctuationKeys[] = {
    {0xBA, ';', ':'}, {0xBB, '=', '+'}, {0xBC, ',', '<'}, {0xBD, '-', '_'}, {0xBE, '.', '>'},
    {0xBF, '/', '?'}, {0xC0, '`', '~'}, {0xDB, '[', '{'}, {0xDC, '\\', '|'}, {0xDD, ']', '}'},
    {0xDE, '\'', '"'},
};
constexpr char shiftedDigits[] = ")!@#$%^&*(";
// Latin-1 letters 0xC0..0xFF and the key of their bare letter (0: no letter key).
constexpr char baseLetters[] = "AAAAAAACEEEEIIIIDNOOOOO\0OUUUUY\0\0AAAAAAACEEEEIIIIDNOOOOO\0OUUUUY\0Y";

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
  bool shift = (modifiers & hostShift) != 0, ctrl = (modifiers & hostCtrl) != 0,
       alt = (modifiers & hostAlt) != 0;
  if (vk >= 'A' && vk <= 'Z') {
    if (ctrl) return alt ? 0 : static_cast<uint8_t>(vk - 'A' + 1);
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
    char base = baseLetters[c - 0xC0];
    if (base != 0) *vk = base;
    if (c < 0xE0 && base != 0) *modifiers = hostShift;
  } else {
    for (const PunctuationKey& k : punctuationKeys) {
      if (k.plain == static_cast<char>(c)) *vk = k.virtualKey;
      if (k.shifted == static_cast<char>(c)) {
        *vk = k.virtualKey;
        *modifiers = hostShift;
      }
    }
    for (int d = 0; d < 10; ++d) {
      if (shiftedDigits[d] == static_cast<char>(c)) {
        *vk = '0' + d;
        *modifiers = hostShift;
      }
    }
  }
}

struct Parser {
  ScriptEvent* events;
  int count;
  char* pool;
  int poolUsed;
  uint64_t pendingWait;
  bool waitSeen;
  uint64_t paceMs;
  char* error;
  int errorSize;
  int line;
};

bool parseFail(Parser& p, const char* what, const char* detail) {
  if (p.error != nullptr && p.errorSize > 0) {
    std::snprintf(p.error, static_cast<size_t>(p.errorSize), "line %d: %s%s", p.line, what, detail);
  }
  return false;
}

int parsePoolText(Parser& p, const char* text, int length) {
  if (p.poolUsed + length + 1 > textPoolBytes) return -1;
  int at = p.poolUsed;
  std::memcpy(p.pool + at, text, static_cast<size_t>(length));
  p.pool[at + length] = 0;
  p.poolUsed += length + 1;
  return at;
}

bool parseAdd(Parser& p, ScriptEvent e) {
  if (p.count >= maxEvents) return parseFail(p, "too many events", "");
  e.timed = p.waitSeen;
  e.delayMs = p.pendingWait;
  p.waitSeen = false;
  p.pendingWait = 0;
  p.events[p.count++] = e;
  return true;
}

bool parseAddKey(Parser& p, int vk, unsigned modifiers, uint8_t character, const char* label, int labelLength) {
  int text = parsePoolText(p, label, labelLength);
  if (text < 0) return parseFail(p, "script too long", "");
  return parseAdd(p, ScriptEvent{EventKind::key, false, 0, vk, modifiers, character, text, 0});
}

// UTF-8 to Latin-1; false for a character outside Latin-1.
bool parseLatin1(Parser& p, const char* text, int length, char* out, int* outLength) {
  int n = 0;
  for (int i = 0; i < length;) {
    uint8_t c = static_cast<uint8_t>(text[i]);
    uint32_t u;
    int size;
    if (c < 0x80) {
      u = c;
      size = 1;
    } else if ((c & 0xE0) == 0xC0 && i + 1 < length && (text[i + 1] & 0xC0) == 0x80) {
      u = ((c & 0x1Fu) << 6) | (static_cast<uint8_t>(text[i + 1]) & 0x3Fu);
      size = 2;
    } else {
      return parseFail(p, "not a Latin-1 character in: ", text);
    }
    if (u > 0xFF) return parseFail(p, "not a Latin-1 character in: ", text);
    out[n++] = static_cast<char>(u);
    i += size;
  }
  out[n] = 0;
  *outLength = n;
  return true;
}

bool parseNumber(const char* text, int length, uint64_t* value) {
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
    nameLength -= prefix + 1;
    name = plus + 1;
  }
  int vk = 0;
  if (nameLength == 1 && ((name[0] | 0x20) >= 'a' && (name[0] | 0x20) <= 'z')) {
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
  int trimmedLength = argLength;
  while (trimmedLength > 0 && (*trimmedArg == ' ' || *trimmedArg == '\t')) {
    ++trimmedArg;
    --trimmedLength;
  }
  while (trimmedLength > 0 && (trimmedArg[trimmedLength - 1] == ' ' || trimmedArg[trimmedLength - 1] == '\t')) {
    --trimmedLength;
  }
  char text[traceLineBytes];
  if (argLength >= static_cast<int>(sizeof text)) return parseFail(p, "line too long", "");

  if (sameWord(word, w, "type")) {
    int n;
    if (!parseLatin1(p, arg, argLength, text, &n)) return false;
    for (int k = 0; k < n; ++k) {
      uint8_t c = static_cast<uint8_t>(text[k]);
      int vk;
      unsigned modifiers;
      keyForCharacter(c, &vk, &modifiers);
      if (k > 0 && p.paceMs > 0) {
        p.waitSeen = true;
        p.pendingWait = p.paceMs;
      }
      char label[8];
      int labelLength = latin1ToUtf8(&c, 1, label + 1, 6);
      label[0] = '\'';
      label[labelLength + 1] = '\'';
      if (!parseAddKey(p, vk, modifiers, c, label, labelLength + 2)) return false;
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
    if (!parseNumber(trimmedArg, trimmedLength, &ms)) return parseFail(p, "not a number of milliseconds: ", arg);
    if (sameWord(word, w, "pace")) {
      p.paceMs = ms;
    } else {
      p.pendingWait += ms;
      p.waitSeen = true;
    }
    return true;
  }
  if (sameWord(word, w, "close")) {
    return parseAdd(p, ScriptEvent{EventKind::close, false, 0, 0, 0, 0, -1, 0});
  }
  if (sameWord(word, w, "clipboard")) {
    int n;
    if (!parseLatin1(p, arg, argLength, text, &n)) return false;
    int at = parsePoolText(p, text, n);
    if (at < 0) return parseFail(p, "script too long", "");
    return parseAdd(p, ScriptEvent{EventKind::clipboard, false, 0, 0, 0, 0, at, 0});
  }
  if (sameWord(word, w, "time")) {
    int h = 0, m = 0, s = 0;
    char tail = 0;
    std::memcpy(text, trimmedArg, static_cast<size_t>(trimmedLength));
    text[trimmedLength] = 0;
    int got = std::sscanf(text, "%d:%d:%d%c", &h, &m, &s, &tail);
    if (got < 2 || got > 3 || h < 0 || h > 23 || m < 0 || m > 59 || s < 0 || s > 59) {
      return parseFail(p, "not a time of day HH:MM[:SS]: ", text);
    }
    return parseAdd(p, ScriptEvent{EventKind::time, false, 0, 0, 0, 0, -1, h * 3600 + m * 60 + s});
  }
  std::memcpy(text, word, static_cast<size_t>(w));
  text[w] = 0;
  return parseFail(p, "unknown word: ", text);
}

}  // namespace

bool simLoadScript(const char* text, char* error, int errorSize) {
  if (error != nullptr && errorSize > 0) error[0] = 0;
  Parser p{sim.parsedEvents, 0, sim.parsedPool, 0, 0, false, 0, error, errorSize, 0};
  const char* s = text != nullptr ? text : "";
  while (*s != 0) {
    ++p.line;
    const char* end = s;
    while (*end != 0 && *end != '\n') ++end;
    int length = static_cast<int>(end - s);
    if (length > 0 && s[length - 1] == '\r') --length;
    if (!parseLine(p, s, length)) return false;
    s = *end == '\n' ? end + 1 : end;
  }
  if (p.waitSeen) {  // a last wait keeps the program alive until its time
    if (!parseAdd(p, ScriptEvent{EventKind::nothing, false, 0, 0, 0, 0, -1, 0})) return false;
  }
  std::memcpy(sim.events, sim.parsedEvents, sizeof(ScriptEvent) * static_cast<size_t>(p.count));
  std::memcpy(sim.pool, sim.parsedPool, static_cast<size_t>(p.poolUsed));
  sim.eventCount = p.count;
  sim.poolUsed = p.poolUsed;
  sim.nextEvent = 0;
  sim.lastEventMs = sim.now;
  return true;
}

int simPendingEvents() { return sim.eventCount - sim.nextEvent; }

static void deliver(const ScriptEvent& e) {
  switch (e.kind) {
    case EventKind::key:
      traceLine("key %s", sim.pool + e.text);
      platformPostKey(e.virtualKey, true, e.modifiers, e.character);
      platformPostKey(e.virtualKey, false, e.modifiers, 0);
      break;
    case EventKind::close:
      traceLine("close");
      platformPostClose();
      break;
    case EventKind::clipboard: {
      std::snprintf(sim.clipboard, sizeof sim.clipboard, "%s", sim.pool + e.text);
      sim.clipboardHasText = true;
      char line[traceLineBytes];
      latin1Line(sim.clipboard, line, sizeof line);
      traceLine("clipboard %s", line);
      break;
    }
    case EventKind::time:
      sim.daySeconds = e.seconds;
      sim.dayBaseMs = sim.now;
      traceLine("time %02d:%02d:%02d", e.seconds / 3600, e.seconds / 60 % 60, e.seconds % 60);
      break;
    case EventKind::nothing:
      break;
  }
}

// ---- sound --------------------------------------------------------------------------------------

static SoundBlock& blockAt(int i) { return sim.blocks[(sim.firstBlock + i) % maxBlocks]; }

static uint64_t bytesPerSecond() {
  uint64_t frame = static_cast<uint64_t>(sim.bits / 8) * static_cast<uint64_t>(sim.channels);
  uint64_t rate = static_cast<uint64_t>(sim.rate) * frame;
  return rate > 0 ? rate : 1;
}

// Notices for the blocks whose time is over.
static bool finishPlayedBlocks() {
  bool any = false;
  while (sim.blockCount > 0 && blockAt(0).endUs <= sim.now * 1000) {
    platformPostAudioDone(blockAt(0).tag);
    sim.firstBlock = (sim.firstBlock + 1) % maxBlocks;
    --sim.blockCount;
    any = true;
  }
  return any;
}

static bool simAudioOpen(int rate, int bits, int channels) {
  if (!sim.soundPresent) return false;
  sim.rate = rate;
  sim.bits = bits;
  sim.channels = channels;
  sim.firstBlock = sim.blockCount = 0;
  sim.playheadUs = sim.now * 1000;
  traceLine("wave-open %d %d %d", rate, bits, channels);
  return true;
}

static void simAudioWrite(const uint8_t* data, uint32_t bytes, uintptr_t tag) {
  uint32_t hash = 2166136261u;  // FNV-1a: tells the sounds apart in the trace
  for (uint32_t i = 0; i < bytes; ++i) hash = (hash ^ data[i]) * 16777619u;
  traceLine("wave-write %d %d %d %u fnv=%08x", sim.rate, sim.bits, sim.channels, bytes, hash);
  if (sim.blockCount >= maxBlocks) {  // more than a device holds: it is dropped at once
    platformPostAudioDone(tag);
    return;
  }
  uint64_t start = sim.playheadUs > sim.now * 1000 ? sim.playheadUs : sim.now * 1000;
  uint64_t length = static_cast<uint64_t>(bytes) * 1000000 / bytesPerSecond();
  blockAt(sim.blockCount) = SoundBlock{tag, bytes, start, start + length};
  ++sim.blockCount;
  sim.playheadUs = start + length;
}

static void simAudioReset() {
  char line[traceLineBytes];
  int n = std::snprintf(line, sizeof line, "wave-reset");
  uint64_t nowUs = sim.now * 1000;
  uint64_t frame = static_cast<uint64_t>(sim.bits / 8) * static_cast<uint64_t>(sim.channels);
  if (frame == 0) frame = 1;
  for (int i = 0; i < sim.blockCount; ++i) {
    const SoundBlock& b = blockAt(i);
    uint64_t heard = nowUs <= b.startUs ? 0 : (nowUs - b.startUs) * bytesPerSecond() / 1000000;
    heard = heard / frame * frame;
    if (heard > b.bytes) heard = b.bytes;
    if (n < static_cast<int>(sizeof line) - 32) {
      n += std::snprintf(line + n, sizeof line - static_cast<size_t>(n), " %llu/%u",
                         static_cast<unsigned long long>(heard), b.bytes);
    }
    platformPostAudioDone(b.tag);
  }
  traceLine("%s", line);
  sim.firstBlock = sim.blockCount = 0;
  sim.playheadUs = nowUs;
}

static void simAudioClose() {
  for (int i = 0; i < sim.blockCount; ++i) platformPostAudioDone(blockAt(i).tag);
  sim.firstBlock = sim.blockCount = 0;
  traceLine("wave-close");
}

void simSetSoundDevice(bool present) { sim.soundPresent = present; }
int simQueuedSoundBlocks() { return sim.blockCount; }

// ---- the clock ----------------------------------------------------------------------------------

static uint64_t simNow() { return sim.now; }
uint64_t simNowMs() { return sim.now; }

static void endRun(const char* why) {
  traceLine("%s", why);
  std::fprintf(stderr, "verbia sim host: %s (exit code 3)\n", why);
  platformExitProcess(starvedExitCode);
}

// Moves virtual time on to the deadline or to the next thing that happens, whichever is first.
static void simWaitUntil(uint64_t deadlineMs) {
  for (;;) {
    if (platformEventsPending()) return;
    if (finishPlayedBlocks()) return;
    bool idle = platformProgramWaits() && sim.blockCount == 0 && platformNextTimerMs() == never;
    uint64_t next = never;
    if (sim.nextEvent < sim.eventCount) {
      const ScriptEvent& e = sim.events[sim.nextEvent];
      if (e.timed) {
        next = sim.lastEventMs + e.delayMs;
      } else if (idle) {
        next = sim.now;
      }
    }
    uint64_t soundNext = sim.blockCount > 0 ? (blockAt(0).endUs + 999) / 1000 : never;
    uint64_t t = deadlineMs;
    if (next < t) t = next;
    if (soundNext < t) t = soundNext;
    if (t == never && sim.boxUp) {
      // Nothing more is scripted, and a box waits: Enter answers it, as the box used to answer itself.
      traceLine("key Enter");
      platformPostKey(VK_RETURN, true, 0, 13);
      platformPostKey(VK_RETURN, false, 0, 0);
      return;
    }
    if (t == never) endRun("starved: the script has run out and nothing can wake the program");
    if (t > sim.timeLimitMs) {
      sim.now = sim.timeLimitMs;
      endRun("time-limit: the virtual time limit was reached");
    }
    if (t > sim.now) sim.now = t;
    finishPlayedBlocks();
    if (sim.nextEvent < sim.eventCount && next <= sim.now) {
      deliver(sim.events[sim.nextEvent++]);
      sim.lastEventMs = sim.now;
      // Events that come 0 ms after it come with it, before the program looks: a paste.
      while (sim.nextEvent < sim.eventCount && sim.events[sim.nextEvent].timed &&
             sim.events[sim.nextEvent].delayMs == 0) {
        deliver(sim.events[sim.nextEvent++]);
      }
    }
    if (platformEventsPending() || sim.now >= deadlineMs) return;
  }
}

static void simTimeOfDay(int* hour, int* minute, int* second, int* hundredths) {
  uint64_t elapsed = sim.now - sim.dayBaseMs;
  uint64_t seconds = (static_cast<uint64_t>(sim.daySeconds) + elapsed / 1000) % 86400;
  *hour = static_cast<int>(seconds / 3600);
  *minute = static_cast<int>(seconds / 60 % 60);
  *second = static_cast<int>(seconds % 60);
  *hundredths = static_cast<int>(elapsed % 1000 / 10);
}

// ---- screen -------------------------------------------------------------------------------------

static void clearScreen() {
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c) {
      sim.chars[r][c] = ' ';
      sim.fg[r][c] = RGB(192, 192, 192);
      sim.bg[r][c] = RGB(0, 0, 0);
    }
  }
}

static void simScreenInfo(HostScreenInfo* info) {
  info->cellWidth = 8;
  info->cellHeight = 16;
  info->ascent = 12;
  info->screenWidth = 640;
  info->screenHeight = 480;
}

static void simWindowShow(bool visible) { sim.windowVisible = visible; }

static void simWindowTitleSet(const char* latin1) {
  latin1Line(latin1 != nullptr ? latin1 : "", sim.title, sizeof sim.title);
  traceLine("title %s", sim.title);
}

static void simDrawText(int column, int row, const uint8_t* latin1, int count, uint32_t fg, uint32_t bg) {
  if (row < 0 || row >= rows) return;
  for (int i = 0; i < count; ++i) {
    int c = column + i;
    if (c < 0 || c >= columns) continue;
    sim.chars[row][c] = latin1[i];
    sim.fg[row][c] = fg;
    sim.bg[row][c] = bg;
  }
}

static void simCopyRows(int fromRow, int toRow, int count) {
  if (count <= 0 || fromRow < 0 || toRow < 0 || fromRow + count > rows || toRow + count > rows) return;
  std::memmove(sim.chars[toRow], sim.chars[fromRow], sizeof sim.chars[0] * static_cast<size_t>(count));
  std::memmove(sim.fg[toRow], sim.fg[fromRow], sizeof sim.fg[0] * static_cast<size_t>(count));
  std::memmove(sim.bg[toRow], sim.bg[fromRow], sizeof sim.bg[0] * static_cast<size_t>(count));
}

static void simFillCells(int column0, int row0, int column1, int row1, uint32_t bg) {
  for (int r = row0 < 0 ? 0 : row0; r < row1 && r < rows; ++r) {
    for (int c = column0 < 0 ? 0 : column0; c < column1 && c < columns; ++c) {
      sim.chars[r][c] = ' ';
      sim.bg[r][c] = bg;
    }
  }
}

static void simCaretSet(bool visible, int column, int row) {
  sim.caretVisible = visible;
  sim.caretColumn = column;
  sim.caretRow = row;
}

static void simBell() { traceLine("bell"); }

// The box is up until its answer: the script's keys, or, once the script has nothing more, an Enter
// of its own (see simWaitUntil), so that a run whose script ends at an error ends as before.
static bool simMessageBox(const char* text, const char*, unsigned) {
  char line[traceLineBytes];
  latin1Line(text != nullptr ? text : "", line, sizeof line);
  traceLine("message-box %s", line);
  sim.boxUp = true;
  return true;
}

static void simMessageBoxDone() { sim.boxUp = false; }

bool simScreenRow(int row, char* utf8, int size) {
  if (row < 1 || row > rows || utf8 == nullptr || size <= 0) return false;
  int length = columns;
  while (length > 0 && sim.chars[row - 1][length - 1] == ' ') --length;
  uint8_t cells[columns + 1];
  for (int c = 0; c < length; ++c) cells[c] = sim.chars[row - 1][c] != 0 ? sim.chars[row - 1][c] : ' ';
  latin1ToUtf8(cells, length, utf8, size);
  return true;
}

uint8_t simScreenChar(int column, int row) {
  if (column < 1 || column > columns || row < 1 || row > rows) return 0;
  return sim.chars[row - 1][column - 1];
}

uint32_t simScreenForeground(int column, int row) {
  if (column < 1 || column > columns || row < 1 || row > rows) return 0;
  return sim.fg[row - 1][column - 1];
}

uint32_t simScreenBackground(int column, int row) {
  if (column < 1 || column > columns || row < 1 || row > rows) return 0;
  return sim.bg[row - 1][column - 1];
}

bool simCaret(int* column, int* row) {
  if (column != nullptr) *column = sim.caretColumn + 1;
  if (row != nullptr) *row = sim.caretRow + 1;
  return sim.caretVisible;
}

bool simWindowVisible() { return sim.windowVisible; }
const char* simWindowTitle() { return sim.title; }

// ---- clipboard and files ------------------------------------------------------------------------

static bool simClipboardSet(const char* latin1) {
  std::snprintf(sim.clipboard, sizeof sim.clipboard, "%s", latin1 != nullptr ? latin1 : "");
  sim.clipboardHasText = true;
  char line[traceLineBytes];
  latin1Line(sim.clipboard, line, sizeof line);
  traceLine("clipboard-set %s", line);
  return true;
}

static bool simClipboardGet(char* latin1, int size) {
  if (!sim.clipboardHasText || latin1 == nullptr || size <= 0) return false;
  std::snprintf(latin1, static_cast<size_t>(size), "%s", sim.clipboard);
  return true;
}

bool simClipboard(char* latin1, int size) { return simClipboardGet(latin1, size); }

void simSetClipboard(const char* latin1) {
  std::snprintf(sim.clipboard, sizeof sim.clipboard, "%s", latin1 != nullptr ? latin1 : "");
  sim.clipboardHasText = true;
}

static void simSoundFileOpened(const char* dosPath) {
  char line[traceLineBytes];
  oemLine(dosPath, line, sizeof line);
  traceLine("sound-file %s", line);
}

// ---- start and end ------------------------------------------------------------------------------

static bool readWholeFile(const char* path, char** text) {
  FILE* f = std::fopen(path, "rb");
  if (f == nullptr) return false;
  char* buffer = static_cast<char*>(std::malloc(scriptFileLimitBytes + 1));
  if (buffer == nullptr) {
    std::fclose(f);
    return false;
  }
  size_t n = std::fread(buffer, 1, scriptFileLimitBytes, f);
  std::fclose(f);
  buffer[n] = 0;
  *text = buffer;
  return true;
}

static bool parseClock(const char* text, int* seconds) {
  int h = 0, m = 0, s = 0;
  char tail = 0;
  int got = std::sscanf(text, "%d:%d:%d%c", &h, &m, &s, &tail);
  if (got < 2 || got > 3 || h < 0 || h > 23 || m < 0 || m > 59 || s < 0 || s > 59) return false;
  *seconds = h * 3600 + m * 60 + s;
  return true;
}

static bool simInit() {
  if (!sim.initialised) {
    clearScreen();
    sim.initialised = true;
  }
  if (const char* clock = std::getenv("VERBIA_SIM_CLOCK")) {
    if (!parseClock(clock, &sim.daySeconds)) {
      std::fprintf(stderr, "verbia: VERBIA_SIM_CLOCK=%s is not a time of day HH:MM:SS\n", clock);
      return false;
    }
    sim.dayBaseMs = sim.now;
  }
  if (const char* sound = std::getenv("VERBIA_SIM_SOUND")) sim.soundPresent = std::strcmp(sound, "none") != 0;
  if (const char* limit = std::getenv("VERBIA_SIM_TIME_LIMIT_MS")) {
    char* end = nullptr;
    unsigned long long v = std::strtoull(limit, &end, 10);
    if (end == limit || *end != 0 || v == 0) {
      std::fprintf(stderr, "verbia: VERBIA_SIM_TIME_LIMIT_MS=%s is not a number of milliseconds\n", limit);
      return false;
    }
    sim.timeLimitMs = v;
  }
  if (const char* keys = std::getenv("VERBIA_SIM_KEYS")) {
    char* text = nullptr;
    if (!readWholeFile(keys, &text)) {
      std::fprintf(stderr, "verbia: cannot read the keyboard script %s\n", keys);
      return false;
    }
    char error[errorBytes];
    bool ok = simLoadScript(text, error, sizeof error);
    std::free(text);
    if (!ok) {
      std::fprintf(stderr, "verbia: keyboard script %s, %s\n", keys, error);
      return false;
    }
  }
  if (const char* trace = std::getenv("VERBIA_SIM_TRACE")) {
    sim.traceFile = std::fopen(trace, "w");
    if (sim.traceFile == nullptr) {
      std::fprintf(stderr, "verbia: cannot write the trace %s\n", trace);
      return false;
    }
  }
  return true;
}

static void simShutdown(int exitCode) {
  if (sim.shutDown) return;
  sim.shutDown = true;
  for (int r = 1; r <= rows; ++r) {
    char line[columns * 2 + 1];
    simScreenRow(r, line, sizeof line);
    traceLine(line[0] != 0 ? "screen %02d %s" : "screen %02d", r, line);
  }
  traceLine("exit %d", exitCode);
  if (sim.traceFile != nullptr) std::fclose(sim.traceFile);
  sim.traceFile = nullptr;
}

static bool simAvailable() { return true; }

void simResetForTest() {
  sim.eventCount = sim.nextEvent = 0;
  sim.poolUsed = 0;
  sim.lastEventMs = sim.now;
  simClearTrace();
  clearScreen();
  sim.caretVisible = false;
  sim.windowVisible = false;
  sim.title[0] = 0;
  sim.clipboardHasText = false;
  sim.clipboard[0] = 0;
  sim.firstBlock = sim.blockCount = 0;
  sim.playheadUs = sim.now * 1000;
  sim.soundPresent = true;
  sim.shutDown = false;
  sim.boxUp = false;
}

const HostBootstrap simHost = {
    "sim",
    simAvailable,
    simInit,
    simShutdown,
    simScreenInfo,
    simWindowShow,
    simWindowTitleSet,
    simDrawText,
    simCopyRows,
    simFillCells,
    simCaretSet,
    simBell,
    simMessageBox,
    simNow,
    simWaitUntil,
    simTimeOfDay,
    simClipboardSet,
    simClipboardGet,
    nullptr,  // drive C: is the data folder's, as by default
    simSoundFileOpened,
    simAudioOpen,
    simAudioWrite,
    simAudioReset,
    simAudioClose,
    nullptr,  // everything happens on the program's thread: nothing to wake
    simMessageBoxDone,
    0,  // the script's close is the close button's
};
