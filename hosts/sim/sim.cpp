// The simulated host. Time is virtual: it moves only while the program waits, and then jumps to the next
// thing that can happen (a timer, the end of a sound block, the next scripted key), so a run is fast and
// gives the same trace every time.
#include "hosts/sim/sim.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "hosts/sim/simscript.h"
#include "platform/codepage.h"
#include "platform/platform.h"

namespace {

// Cells of the simulated text screen. The host's drawing calls count them from 0, the test queries
// such as simScreenRow from 1.
constexpr int columns = 80, rows = 25;
constexpr int traceBytes = 4 << 20;  // trace kept in memory for in-process tests
constexpr int maxTraceLines = 65536;
// Longer text is cut to this in the trace, while the clipboard itself keeps up to its own limit.
constexpr int traceLineBytes = 2048;
constexpr int clipboardBytes = 65536;
constexpr int titleBytes = 512;
constexpr int maxBlocks = 512;  // sound blocks queued on the device
constexpr int errorBytes = 256;
constexpr int scriptFileLimitBytes = 4 << 20;
// Stands for no event, no deadline and no timer alike, so that taking the smallest time in
// simWaitUntil drops whatever cannot happen.
constexpr uint64_t never = UINT64_MAX;
constexpr uint64_t defaultTimeLimitMs = 3600000;  // an hour of virtual time ends any run
constexpr int starvedExitCode = 3;

// One queued sound. The tag goes back to the platform through platformPostAudioDone when the block
// is over. The times are virtual microseconds, finer than the millisecond clock, so that rounding
// to milliseconds does not add up from block to block.
struct SoundBlock {
  uintptr_t tag;
  uint32_t bytes;
  uint64_t startUs, endUs;
};

}  // namespace

// The whole state of the host, in static storage because the trace alone is too large for a usual
// stack. now, lastEventMs and dayBaseMs are virtual milliseconds; playheadUs and the block times
// are microseconds, which is why the sound code multiplies now by 1000.
static struct {
  bool initialised = false;
  bool shutDown = false;
  uint64_t now = 0;
  uint64_t timeLimitMs = defaultTimeLimitMs;
  // script: the one in use, and the one a new script is parsed into
  SimScript scripts[2];
  // Index of the script in use; the other slot, 1 - current, is free for parsing. nextEvent counts
  // into the one in use.
  int current = 0;
  int nextEvent = 0;
  // When the last script event was delivered or the script was loaded. The delay of a timed event
  // counts from here.
  uint64_t lastEventMs = 0;
  // trace
  FILE* traceFile = nullptr;
  // Lines lie end to end, each with its NUL; lineStart holds the offset of each one.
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
  // The virtual time at which the time of day was daySeconds. The two belong together: changing
  // one alone makes the clock jump.
  uint64_t dayBaseMs = 0;
  // sound
  bool soundPresent = true;
  int rate = 0, bits = 0, channels = 0;
  SoundBlock blocks[maxBlocks];
  // The queue is a ring: firstBlock is the oldest block, and blockAt wraps the index.
  int firstBlock = 0, blockCount = 0;
  // When the sound queued so far will have ended. The next block starts here, or at now if that is
  // later.
  uint64_t playheadUs = 0;
  bool boxUp = false;  // a message box waits for its answer
} sim;

// ---- text helpers -------------------------------------------------------------------------------

// Windows Latin-1 to UTF-8: count characters at the most, up to a NUL, as many as fit in size with a
// NUL after them.
static int latin1ToUtf8(const uint8_t* text, int count, char* out, int size) {
  int n = 0;
  for (int i = 0; i < count && text[i] != 0; ++i) {
    // One byte is held back for the NUL. A character that does not fit whole ends the text instead
    // of being split.
    int put = putUtf8(unicodeFromCp1252(text[i]), out + n, size - 1 - n);
    if (put == 0) break;
    n += put;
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

// ---- trace --------------------------------------------------------------------------------------

static void traceLine(const char* format, ...) {
  char line[traceLineBytes];
  // Each line opens with the virtual time, so a bell at 1250 ms reads "1250 bell".
  int n = std::snprintf(line, sizeof line, "%llu ", static_cast<unsigned long long>(sim.now));
  va_list args;
  va_start(args, format);
  std::vsnprintf(line + n, sizeof line - static_cast<size_t>(n), format, args);
  va_end(args);
  if (sim.traceFile != nullptr) {
    std::fprintf(sim.traceFile, "%s\n", line);
    // Flushed line by line, so the file holds every event up to the last even when the process
    // ends abruptly.
    std::fflush(sim.traceFile);
  }
  int length = static_cast<int>(std::strlen(line));
  // The copy in memory needs both a free index and room for the text with its NUL. Once either
  // runs out, a line that does not fit goes to the file alone.
  if (sim.lineCount < maxTraceLines && sim.traceUsed + length + 1 <= traceBytes) {
    sim.lineStart[sim.lineCount++] = sim.traceUsed;
    std::memcpy(sim.trace + sim.traceUsed, line, static_cast<size_t>(length) + 1);
    sim.traceUsed += length + 1;
  }
}

int simTraceLineCount() { return sim.lineCount; }

// The pointer leads into the trace buffer itself, so its text holds only until simClearTrace lets
// new lines overwrite it.
const char* simTraceLine(int index) {
  if (index < 0 || index >= sim.lineCount) return "";
  return sim.trace + sim.lineStart[index];
}

void simClearTrace() {
  sim.lineCount = 0;
  sim.traceUsed = 0;
}

// ---- the script ---------------------------------------------------------------------------------

bool simLoadScript(const char* text, char* error, int errorSize) {
  if (error != nullptr && errorSize > 0) error[0] = 0;
  // Parsed apart from the script in use, which a malformed one leaves as it was.
  SimScript& parsed = sim.scripts[1 - sim.current];
  SimScriptError problem;
  if (!parseSimScript(text, parsed, problem)) {
    if (error != nullptr && errorSize > 0) {
      std::snprintf(error, static_cast<size_t>(errorSize), "line %d: %s", problem.line, problem.what);
    }
    return false;
  }
  // Only a script that parsed whole is switched in. Its first delay counts from this moment, not
  // from the start of the run.
  sim.current = 1 - sim.current;
  sim.nextEvent = 0;
  sim.lastEventMs = sim.now;
  return true;
}

static const SimScript& script() { return sim.scripts[sim.current]; }

int simPendingEvents() { return script().eventCount - sim.nextEvent; }

// Carries out one script event. For a key or a close the trace line comes before the post, so the
// cause stands above whatever the program does in answer. Texts are offsets into the script's
// pool, filled by the parser.
static void deliver(const SimScriptEvent& e) {
  switch (e.kind) {
    case SimEventKind::key:
      traceLine("key %s", script().texts + e.text);
      platformPostKey(e.virtualKey, true, e.modifiers, e.character);
      // A script key is a full stroke: the press carries the character, the release has the same
      // key and modifiers with character 0.
      platformPostKey(e.virtualKey, false, e.modifiers, 0);
      break;
    case SimEventKind::close:
      traceLine("close");
      platformPostClose();
      break;
    case SimEventKind::clipboard: {
      std::snprintf(sim.clipboard, sizeof sim.clipboard, "%s", script().texts + e.text);
      sim.clipboardHasText = true;
      char line[traceLineBytes];
      // The clipboard keeps its Latin-1 text with the line breaks; only the copy for the trace
      // becomes UTF-8 on one line.
      latin1Line(sim.clipboard, line, sizeof line);
      traceLine("clipboard %s", line);
      break;
    }
    case SimEventKind::time:
      sim.daySeconds = e.seconds;
      // The time of day runs on from here, since simTimeOfDay adds what has passed since
      // dayBaseMs.
      sim.dayBaseMs = sim.now;
      traceLine("time %02d:%02d:%02d", e.seconds / 3600, e.seconds / 60 % 60, e.seconds % 60);
      break;
    case SimEventKind::nothing: break;
  }
}

// ---- sound --------------------------------------------------------------------------------------

static SoundBlock& blockAt(int i) { return sim.blocks[(sim.firstBlock + i) % maxBlocks]; }

// For 22050 Hz, 16 bits and 2 channels this is 22050 * 4 = 88200. A format that comes to 0 gives
// 1, because simAudioWrite divides by the result.
static uint64_t bytesPerSecond() {
  uint64_t frame = static_cast<uint64_t>(sim.bits / 8) * static_cast<uint64_t>(sim.channels);
  uint64_t rate = static_cast<uint64_t>(sim.rate) * frame;
  return rate > 0 ? rate : 1;
}

// Notices for the blocks whose time is over.
static bool finishPlayedBlocks() {
  bool any = false;
  // Blocks are queued in the order in which they end, so the loop may stop at the first one still
  // playing.
  while (sim.blockCount > 0 && blockAt(0).endUs <= sim.now * 1000) {
    platformPostAudioDone(blockAt(0).tag);
    sim.firstBlock = (sim.firstBlock + 1) % maxBlocks;
    --sim.blockCount;
    any = true;
  }
  return any;
}

static bool simAudioOpen(int rate, int bits, int channels) {
  // Without a device the open fails and leaves neither a trace line nor a changed format.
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
  // A block follows the one before it without a gap, or starts now if the queue has run dry. At
  // 11025 bytes a second, 2205 bytes written at 100 ms play from 100000 to 300000 us; the same
  // again written at 150 ms plays from 300000 to 500000.
  uint64_t start = sim.playheadUs > sim.now * 1000 ? sim.playheadUs : sim.now * 1000;
  uint64_t length = static_cast<uint64_t>(bytes) * 1000000 / bytesPerSecond();
  // Index blockCount is the free slot just past the last block. The check for a full queue keeps
  // it from wrapping onto the first one.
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
    // How much of the block has been played. One that started at 300000 us, at 11025 bytes a
    // second, has 551 of its 2205 bytes heard at 350 ms and is traced as "551/2205". A block that
    // has not started counts 0.
    uint64_t heard = nowUs <= b.startUs ? 0 : (nowUs - b.startUs) * bytesPerSecond() / 1000000;
    // Cut to whole sample frames: with frames of 4 bytes, 551 becomes 548.
    heard = heard / frame * frame;
    if (heard > b.bytes) heard = b.bytes;
    // An entry takes at most 22 characters, so 32 bytes of room keep n inside the line. A block
    // that no longer fits goes unlisted but is still given back below.
    if (n < static_cast<int>(sizeof line) - 32) {
      n += std::snprintf(line + n, sizeof line - static_cast<size_t>(n), " %llu/%u",
                         static_cast<unsigned long long>(heard), b.bytes);
    }
    platformPostAudioDone(b.tag);
  }
  traceLine("%s", line);
  // The queue is emptied only after the loop, which reads it through blockAt.
  sim.firstBlock = sim.blockCount = 0;
  sim.playheadUs = nowUs;
}

static void simAudioClose() {
  // Blocks still queued are given back as done here, because finishPlayedBlocks cannot report them
  // once the queue is empty.
  for (int i = 0; i < sim.blockCount; ++i) platformPostAudioDone(blockAt(i).tag);
  sim.firstBlock = sim.blockCount = 0;
  traceLine("wave-close");
}

void simSetSoundDevice(bool present) { sim.soundPresent = present; }
int simQueuedSoundBlocks() { return sim.blockCount; }

// ---- the clock ----------------------------------------------------------------------------------

static uint64_t simNow() { return sim.now; }
uint64_t simNowMs() { return sim.now; }

// Puts the reason in the trace and on stderr before the process ends, so that a stuck run can be
// told from one that ended by itself.
static void endRun(const char* why) {
  traceLine("%s", why);
  std::fprintf(stderr, "verbia sim host: %s (exit code 3)\n", why);
  platformExitProcess(starvedExitCode);
}

// Moves virtual time on to the deadline or to the next thing that happens, whichever is first.
static void simWaitUntil(uint64_t deadlineMs) {
  // Each round makes one jump, to the earliest of the deadline, the next script event and the end
  // of the first sound block. It goes round again when what happened there left nothing for the
  // program to handle, as a time or clipboard event may.
  for (;;) {
    // What is already pending has to be seen before time moves, or the program would find it late.
    if (platformEventsPending()) return;
    if (finishPlayedBlocks()) return;
    // An event with no wait before it comes only when the program waits and neither sound nor a
    // timer is outstanding. That lets a script keep step with the program without delays. Timers
    // affect the jump itself only through deadlineMs.
    bool idle = platformProgramWaits() && sim.blockCount == 0 && platformNextTimerMs() == never;
    uint64_t next = never;
    if (sim.nextEvent < script().eventCount) {
      const SimScriptEvent& e = script().events[sim.nextEvent];
      if (e.timed) {
        // A timed event comes whether or not the program is idle: with the last one at 1000 and a
        // delay of 250, it is due at 1250.
        next = sim.lastEventMs + e.delayMs;
      } else if (idle) {
        next = sim.now;
      }
    }
    // Rounded up, because a block ending at 1500 us is not over at 1 ms: a jump to 1 would finish
    // nothing and the loop would stand still. This one goes to 2.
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
    // No deadline, no event that can come and no sound: this wait could not end.
    if (t == never) endRun("starved: the script has run out and nothing can wake the program");
    if (t > sim.timeLimitMs) {
      // The clock stops at the limit itself, so the line traced by endRun bears that time and not
      // the later t.
      sim.now = sim.timeLimitMs;
      endRun("time-limit: the virtual time limit was reached");
    }
    // A deadline already past must not turn the clock back.
    if (t > sim.now) sim.now = t;
    // Sound that ends at the same moment as a script event is due gets its notice posted first.
    finishPlayedBlocks();
    // For an untimed event next is now when the program is idle and never otherwise, so one test
    // serves both kinds.
    if (sim.nextEvent < script().eventCount && next <= sim.now) {
      deliver(script().events[sim.nextEvent++]);
      // Taken from the actual delivery, so an event that comes late pushes the ones after it back
      // by as much.
      sim.lastEventMs = sim.now;
      // Events that come 0 ms after it come with it, before the program looks: a paste.
      while (sim.nextEvent < script().eventCount && script().events[sim.nextEvent].timed &&
             script().events[sim.nextEvent].delayMs == 0) {
        deliver(script().events[sim.nextEvent++]);
      }
    }
    if (platformEventsPending() || sim.now >= deadlineMs) return;
  }
}

static void simTimeOfDay(int* hour, int* minute, int* second, int* hundredths) {
  uint64_t elapsed = sim.now - sim.dayBaseMs;
  // With 12:00:00 set and 61230 ms gone, 43200 + 61 = 43261 seconds give 12:01:01, and the
  // remaining 230 ms give 23 hundredths. The remainder by 86400 wraps the clock at midnight.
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
  // With cells of 8 x 16, the 80 columns fill the width of 640 and the 25 rows take 400 of the
  // 480.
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
    // Cells off the screen are skipped one by one, so text starting at column -2 still shows from
    // its third character on.
    if (c < 0 || c >= columns) continue;
    sim.chars[row][c] = latin1[i];
    sim.fg[row][c] = fg;
    sim.bg[row][c] = bg;
  }
}

static void simCopyRows(int fromRow, int toRow, int count) {
  // A move that does not lie wholly on the screen is dropped, not clipped.
  if (count <= 0 || fromRow < 0 || toRow < 0 || fromRow + count > rows || toRow + count > rows) return;
  // Source and target may overlap when the screen scrolls by a few rows, hence memmove. Rows lie
  // next to each other in memory, so one call moves them all.
  std::memmove(sim.chars[toRow], sim.chars[fromRow], sizeof sim.chars[0] * static_cast<size_t>(count));
  std::memmove(sim.fg[toRow], sim.fg[fromRow], sizeof sim.fg[0] * static_cast<size_t>(count));
  std::memmove(sim.bg[toRow], sim.bg[fromRow], sizeof sim.bg[0] * static_cast<size_t>(count));
}

static void simFillCells(int column0, int row0, int column1, int row1, uint32_t bg) {
  // row1 and column1 are the first ones left alone. The foreground of a blanked cell stays as it
  // was.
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
  // latin1ToUtf8 stops at a NUL, so a cell holding 0 becomes a blank here; otherwise it would cut
  // the row short.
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

// The 0 given outside the screen is also the value of black, so the result alone does not show
// that a position was valid.
uint32_t simScreenBackground(int column, int row) {
  if (column < 1 || column > columns || row < 1 || row > rows) return 0;
  return sim.bg[row - 1][column - 1];
}

bool simCaret(int* column, int* row) {
  // The position is given, counted from 1, even while the caret is hidden.
  if (column != nullptr) *column = sim.caretColumn + 1;
  if (row != nullptr) *row = sim.caretRow + 1;
  return sim.caretVisible;
}

bool simWindowVisible() { return sim.windowVisible; }
const char* simWindowTitle() { return sim.title; }

// ---- clipboard and files ------------------------------------------------------------------------

static bool simClipboardSet(const char* latin1) {
  // A null pointer stores an empty text, and the clipboard then still counts as holding text.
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

// Leaves no trace line, unlike simClipboardSet, so a test can prepare the clipboard without adding
// to the trace it checks.
void simSetClipboard(const char* latin1) {
  std::snprintf(sim.clipboard, sizeof sim.clipboard, "%s", latin1 != nullptr ? latin1 : "");
  sim.clipboardHasText = true;
}

static bool endsWithWav(const char* path) {
  size_t n = std::strlen(path);
  if (n < 4) return false;
  const char* e = path + n - 4;
  // Setting bit 0x20 turns an ASCII capital into its small letter, so .WAV and .wav both match.
  return e[0] == '.' && (e[1] | 0x20) == 'w' && (e[2] | 0x20) == 'a' && (e[3] | 0x20) == 'v';
}

// A character of a DOS path as a DOS listing shows it: its capital where code page 850 has one.
static uint32_t shownAsDos(uint32_t code) {
  uint8_t byte;
  return cp850FromUnicode(foldCase(code), &byte) ? foldCase(code) : code;
}

// A recording read is traced by its DOS path, upper-cased as DOS shows names
// ("C:\VERBIA\SOM\LETRAS\_97.WAV"), in UTF-8; one in a current directory that has no name any more
// by its name on the drive ("Z:NAME.WAV").
static void simFileOpened(const char* hostPath, unsigned access) {
  if ((access & hostFileRead) == 0 || !endsWithWav(hostPath)) return;
  char line[traceLineBytes];
  int n = 0;
  if (hostPath[0] == '/') {
    char dos[traceLineBytes];
    // A host path that has no DOS form is not traced.
    if (!platformDosPathFromHost(hostPath, dos, sizeof dos)) return;
    for (const uint8_t* p = reinterpret_cast<const uint8_t*>(dos); *p != 0; ++p) {
      int put = putUtf8(shownAsDos(unicodeFromCp850(*p)), line + n, traceLineBytes - 1 - n);
      if (put == 0) break;
      n += put;
    }
  } else {
    n = std::snprintf(line, sizeof line, "Z:");
    for (const char* p = hostPath; *p != 0;) {
      uint32_t code;
      int length = getUtf8(p, utf8MaxBytes, &code);
      uint8_t byte;
      // A byte that is not UTF-8 is shown as ? and stepped over alone, so the loop moves on
      // whatever the name holds.
      if (length <= 0 || !cp850FromUnicode(code, &byte)) code = '?';  // what DOS cannot show
      if (code == '/') code = '\\';
      int put = putUtf8(shownAsDos(code), line + n, traceLineBytes - 1 - n);
      if (put == 0) break;
      n += put;
      p += length > 0 ? length : 1;
    }
  }
  line[n] = 0;
  traceLine("sound-file %s", line);
}

// ---- start and end ------------------------------------------------------------------------------

static bool readWholeFile(const char* path, char** text) {
  FILE* f = std::fopen(path, "rb");
  if (f == nullptr) return false;
  // The extra byte is for the NUL that the script parser needs at the end.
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

// Takes the settings from the environment and stops with a message at the first bad one. The trace
// file is opened last, because opening it empties it: a run refused for another setting leaves an
// earlier trace as it was.
static bool simInit() {
  if (!sim.initialised) {
    clearScreen();
    sim.initialised = true;
  }
  if (const char* clock = std::getenv("VERBIA_SIM_CLOCK")) {
    if (!parseSimClock(clock, &sim.daySeconds)) {
      std::fprintf(stderr, "verbia: VERBIA_SIM_CLOCK=%s is not a time of day HH:MM:SS\n", clock);
      return false;
    }
    sim.dayBaseMs = sim.now;
  }
  if (const char* sound = std::getenv("VERBIA_SIM_SOUND")) sim.soundPresent = std::strcmp(sound, "none") != 0;
  if (const char* limit = std::getenv("VERBIA_SIM_TIME_LIMIT_MS")) {
    char* end = nullptr;
    unsigned long long v = std::strtoull(limit, &end, 10);
    // Refuses a value without digits, one with anything after the number, and 0.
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
  // A repeated call does nothing, so the screen and exit lines are written once, unless
  // simResetForTest clears the flag.
  if (sim.shutDown) return;
  sim.shutDown = true;
  for (int r = 1; r <= rows; ++r) {
    char line[columns * 2 + 1];
    simScreenRow(r, line, sizeof line);
    // An empty row takes the format without the text, so its line does not end in a blank; printf
    // ignores the argument left over.
    traceLine(line[0] != 0 ? "screen %02d %s" : "screen %02d", r, line);
  }
  traceLine("exit %d", exitCode);
  if (sim.traceFile != nullptr) std::fclose(sim.traceFile);
  // Lines traced after this still reach the memory copy but not the closed file.
  sim.traceFile = nullptr;
}

static bool simAvailable() { return true; }

void simResetForTest() {
  // Emptying the script in use is enough, since parseSimScript empties the other slot before it
  // fills it.
  sim.scripts[sim.current].eventCount = 0;
  sim.scripts[sim.current].textsUsed = 0;
  sim.nextEvent = 0;
  sim.lastEventMs = sim.now;
  simClearTrace();
  clearScreen();
  sim.caretVisible = false;
  sim.windowVisible = false;
  sim.title[0] = 0;
  sim.clipboardHasText = false;
  sim.clipboard[0] = 0;
  sim.firstBlock = sim.blockCount = 0;
  // The clock is not set back, so script delays and new sound count from now, not from 0.
  sim.playheadUs = sim.now * 1000;
  sim.soundPresent = true;
  sim.shutDown = false;
  sim.boxUp = false;
}

const HostBootstrap simHost = {
    .name = "sim",
    .available = simAvailable,
    .init = simInit,
    .shutdown = simShutdown,
    .screenInfo = simScreenInfo,
    .windowShow = simWindowShow,
    .windowTitle = simWindowTitleSet,
    .drawText = simDrawText,
    .copyRows = simCopyRows,
    .fillCells = simFillCells,
    .caret = simCaretSet,
    .bell = simBell,
    .messageBox = simMessageBox,
    .nowMs = simNow,
    .waitUntil = simWaitUntil,
    .timeOfDay = simTimeOfDay,
    .clipboardSet = simClipboardSet,
    .clipboardGet = simClipboardGet,
    .driveCRoot = nullptr,  // drive C: is the data folder's, as by default
    .fileOpened = simFileOpened,
    .audioOpen = simAudioOpen,
    .audioWrite = simAudioWrite,
    .audioReset = simAudioReset,
    .audioClose = simAudioClose,
    .wake = nullptr,  // everything happens on the program's thread: nothing to wake
    .messageBoxDone = simMessageBoxDone,
    .closeKey = 0,  // the script's close is the close button's
};
