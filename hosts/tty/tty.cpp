#include "hosts/tty/tty.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include "hosts/tty/keydecoder.h"
#include "hosts/tty/terminalout.h"
#include "platform/platform.h"
#ifdef VERBIA_TTY_AUDIO
#include "hosts/audio/audio.h"
#endif

namespace {

constexpr int gridColumns = 80;
constexpr int gridRows = 25;
constexpr int outputBufferBytes = 64 * 1024;
constexpr int inputChunkBytes = 256;
constexpr int clipboardBytes = 4096;
constexpr int messageBytes = 1024;
constexpr int cursorSequenceBytes = 32;  // "CSI row;column H", NUL included
constexpr int wakeDrainBytes = 64;
constexpr uint32_t defaultForeground = 0x00c0c0c0, defaultBackground = 0;

// What the terminal gets back, written from a signal handler too: CAN ends any sequence we were in
// the middle of; then default colours, modifyOtherKeys off, the cursor shown, the normal screen
// (which brings back the cursor's place) and the title saved at start.
const char restoreSequence[] = "\x18\x1b[0m\x1b[>4m\x1b[?25h\x1b[?1049l\x1b[23;0t";
const char saveTitleSequence[] = "\x1b[22;0t";
const char startSequence[] = "\x1b[?1049h\x1b[>4;1m\x1b[?25l";

struct Cell {
  uint8_t ch;
  uint32_t fg, bg;
};

struct TtyState {
  int inFd = 0, outFd = 1;
  termios saved{};
  termios raw{};
  volatile sig_atomic_t active = 0;  // the terminal is in our modes
  bool atexitInstalled = false;
  int columns = gridColumns, rows = gridRows;
  int viewColumn = 0, viewRow = 0;  // the grid cell shown in the terminal's top-left corner
  Cell cells[gridRows][gridColumns];
  bool caretVisible = false;
  int caretColumn = 0, caretRow = 0;
  TtyColourDepth depth = TtyColourDepth::colours16;
  bool colourKnown = false;
  uint32_t currentFg = 0, currentBg = 0;
  char output[outputBufferBytes];
  int outputCount = 0;
  TtyKeyDecoder decoder;
  uint64_t lastInputMs = 0;
  bool inputClosed = false;
  int wakePipe[2] = {-1, -1};
  volatile sig_atomic_t resized = 0, resumed = 0, hungUp = 0;
  timespec startTime{};
  char clipboard[clipboardBytes] = {};
  bool clipboardFull = false;
  char exitMessage[messageBytes] = {};  // a stop message box, repeated on standard error at the end
  struct {
    bool up = false;
    char text[messageBytes] = {};
    char caption[messageBytes] = {};
  } box;  // the message box drawn over the cells
  struct sigaction previous[NSIG];
};

TtyState tty;

const int fatalSignals[] = {SIGTERM, SIGINT, SIGQUIT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
const int noticeSignals[] = {SIGWINCH, SIGCONT, SIGHUP};

// ---- writing --------------------------------------------------------------------------------------

void writeAllFd(int fd, const char* bytes, int count) {
  while (count > 0) {
    ssize_t put = write(fd, bytes, static_cast<size_t>(count));
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return;  // a terminal gone away: nothing more to show
    bytes += put;
    count -= static_cast<int>(put);
  }
}

void flushOutput() {
  if (tty.outputCount == 0) return;
  writeAllFd(tty.outFd, tty.output, tty.outputCount);
  tty.outputCount = 0;
}

void emit(const char* bytes, int count) {
  if (count > outputBufferBytes - tty.outputCount) flushOutput();
  if (count > outputBufferBytes) {
    writeAllFd(tty.outFd, bytes, count);
    return;
  }
  memcpy(tty.output + tty.outputCount, bytes, static_cast<size_t>(count));
  tty.outputCount += count;
}

void emit(const char* cString) { emit(cString, static_cast<int>(strlen(cString))); }

void emitCursorTo(int terminalColumn, int terminalRow) {
  char sequence[cursorSequenceBytes];
  int n = snprintf(sequence, sizeof sequence, "\x1b[%d;%dH", terminalRow + 1, terminalColumn + 1);
  emit(sequence, n);
}

void emitColours(uint32_t fg, uint32_t bg) {
  if (tty.colourKnown && fg == tty.currentFg && bg == tty.currentBg) return;
  char sequence[sgrBytes];
  emit(sequence, formatColours(sequence, tty.depth, fg, bg));
  tty.colourKnown = true;
  tty.currentFg = fg;
  tty.currentBg = bg;
}

void emitCell(const Cell& cell) {
  emitColours(cell.fg, cell.bg);
  char utf8[4];
  emit(utf8, latin1ToUtf8(cell.ch, utf8));
}

// Draws grid cells [column0, column1) of a row where the terminal shows them.
void showCells(int row, int column0, int column1) {
  int terminalRow = row - tty.viewRow;
  if (terminalRow < 0 || terminalRow >= tty.rows) return;
  if (column0 < tty.viewColumn) column0 = tty.viewColumn;
  if (column1 > tty.viewColumn + tty.columns) column1 = tty.viewColumn + tty.columns;
  if (column0 >= column1) return;
  emitCursorTo(column0 - tty.viewColumn, terminalRow);
  for (int c = column0; c < column1; ++c) emitCell(tty.cells[row][c]);
}

void drawBox();

void placeCaret() {
  if (!tty.caretVisible || tty.box.up) {
    emit("\x1b[?25l");
    return;
  }
  emitCursorTo(tty.caretColumn - tty.viewColumn, tty.caretRow - tty.viewRow);
  emit("\x1b[?25h");
}

void redrawAll() {
  emit("\x1b[?25l");
  tty.colourKnown = false;
  emitColours(defaultForeground, defaultBackground);
  emit("\x1b[2J");  // what lies beyond the 80 x 25 cells is the window's black
  for (int r = 0; r < gridRows; ++r) showCells(r, 0, gridColumns);
  drawBox();
  placeCaret();
}

void querySize() {
  winsize size{};
  if (ioctl(tty.outFd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
    tty.columns = size.ws_col;
    tty.rows = size.ws_row;
  }
}

// Keeps the view on the terminal when it is smaller than the grid; true when the view moved.
bool clampView() {
  int oldColumn = tty.viewColumn, oldRow = tty.viewRow;
  int maxColumn = tty.columns >= gridColumns ? 0 : gridColumns - tty.columns;
  int maxRow = tty.rows >= gridRows ? 0 : gridRows - tty.rows;
  if (tty.viewColumn > maxColumn) tty.viewColumn = maxColumn;
  if (tty.viewRow > maxRow) tty.viewRow = maxRow;
  if (tty.viewColumn < 0) tty.viewColumn = 0;
  if (tty.viewRow < 0) tty.viewRow = 0;
  return tty.viewColumn != oldColumn || tty.viewRow != oldRow;
}

// Moves the view, on a small terminal, so that the cell is in it; true when it moved. Across, the view
// goes back to the left edge whenever the cell fits there, so that a line is seen from its start (the
// question before a long name typed earlier); down, it moves no more than it must.
bool follow(int column, int row) {
  int oldColumn = tty.viewColumn, oldRow = tty.viewRow;
  if (column < tty.columns) tty.viewColumn = 0;
  if (column < tty.viewColumn) tty.viewColumn = column;
  if (column >= tty.viewColumn + tty.columns) tty.viewColumn = column - tty.columns + 1;
  if (row < tty.viewRow) tty.viewRow = row;
  if (row >= tty.viewRow + tty.rows) tty.viewRow = row - tty.rows + 1;
  clampView();
  return tty.viewColumn != oldColumn || tty.viewRow != oldRow;
}

// ---- terminal modes and signals -------------------------------------------------------------------

// Async-signal-safe: only write and tcsetattr.
void restoreTerminal() {
  if (!tty.active) return;
  tty.active = 0;
  ssize_t ignored = write(tty.outFd, restoreSequence, sizeof restoreSequence - 1);
  (void)ignored;
  tcsetattr(tty.inFd, TCSANOW, &tty.saved);
}

void enterModes() {
  tcsetattr(tty.inFd, TCSANOW, &tty.raw);
  tty.active = 1;
  emit(startSequence);
}

void wake() {
  if (tty.wakePipe[1] < 0) return;
  char b = 1;
  ssize_t ignored = write(tty.wakePipe[1], &b, 1);
  (void)ignored;
}

void onNotice(int signalNumber) {
  int savedErrno = errno;
  if (signalNumber == SIGWINCH) tty.resized = 1;
  if (signalNumber == SIGCONT) tty.resumed = 1;
  if (signalNumber == SIGHUP) tty.hungUp = 1;
  wake();
  errno = savedErrno;
}

// A signal that ends the program: the terminal first, then the signal's own ending.
void onFatal(int signalNumber) {
  restoreTerminal();
  signal(signalNumber, SIG_DFL);
  raise(signalNumber);
}

// Stopped from outside (SIGTSTP): the shell gets its terminal back while we are stopped; SIGCONT
// brings our modes and the picture back.
void onStop(int) {
  int savedErrno = errno;
  restoreTerminal();
  struct sigaction stopAction {
  }, ownAction{};
  stopAction.sa_handler = SIG_DFL;
  sigemptyset(&stopAction.sa_mask);
  sigaction(SIGTSTP, &stopAction, &ownAction);
  // Unblocked, the signal takes its own effect now: a stop, or nothing in an orphaned process group
  // (a pending one would come straight back to this handler).
  sigset_t stopSet;
  sigemptyset(&stopSet);
  sigaddset(&stopSet, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &stopSet, nullptr);
  raise(SIGTSTP);
  sigprocmask(SIG_BLOCK, &stopSet, nullptr);
  sigaction(SIGTSTP, &ownAction, nullptr);
  tty.resumed = 1;
  wake();
  errno = savedErrno;
}

void installSignals() {
  struct sigaction stop {};
  stop.sa_handler = onStop;
  sigemptyset(&stop.sa_mask);
  stop.sa_flags = SA_RESTART;
  sigaction(SIGTSTP, &stop, &tty.previous[SIGTSTP]);
  for (int s : noticeSignals) {
    struct sigaction action {};
    action.sa_handler = onNotice;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(s, &action, &tty.previous[s]);
  }
  for (int s : fatalSignals) {
    struct sigaction action {};
    action.sa_handler = onFatal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND;
    sigaction(s, &action, &tty.previous[s]);
  }
}

void restoreSignals() {
  sigaction(SIGTSTP, &tty.previous[SIGTSTP], nullptr);
  for (int s : noticeSignals) sigaction(s, &tty.previous[s], nullptr);
  for (int s : fatalSignals) sigaction(s, &tty.previous[s], nullptr);
}

void atExitRestore() {
  flushOutput();
  restoreTerminal();
}

// ---- input ----------------------------------------------------------------------------------------

uint64_t nowMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  int64_t ms = (now.tv_sec - tty.startTime.tv_sec) * 1000 + (now.tv_nsec - tty.startTime.tv_nsec) / 1000000;
  return ms < 0 ? 0 : static_cast<uint64_t>(ms);
}

void postKeys(const TtyKey* keys, int count) {
  for (int i = 0; i < count; ++i) {
    if (keys[i].close) {
      platformPostClose();
      continue;
    }
    platformPostKey(keys[i].virtualKey, true, keys[i].modifiers, keys[i].character);
    platformPostKey(keys[i].virtualKey, false, keys[i].modifiers, 0);
  }
}

// The terminal went away (hang-up, end of input): the same as the user closing the window.
void inputGone() {
  if (tty.inputClosed) return;
  tty.inputClosed = true;
  platformPostClose();
}

// Reads what the terminal sent; true when a key or a close was posted.
bool readInput() {
  uint8_t bytes[inputChunkBytes];
  ssize_t got = read(tty.inFd, bytes, sizeof bytes);
  if (got < 0 && (errno == EINTR || errno == EAGAIN)) return false;
  if (got <= 0) {
    inputGone();
    return true;
  }
  bool posted = false;
  TtyKey keys[ttyKeysPerFeed];
  for (ssize_t i = 0; i < got; ++i) {
    int n = decodeTtyByte(tty.decoder, bytes[i], keys);
    postKeys(keys, n);
    posted = posted || n > 0;
  }
  tty.lastInputMs = nowMs();
  return posted;
}

// Handles the signals' notices; true when something was posted.
bool handleNotices() {
  bool posted = false;
  if (tty.resumed) {
    tty.resumed = 0;
    enterModes();  // the shell that stopped us took the terminal back
    tty.resized = 1;
  }
  if (tty.resized) {
    tty.resized = 0;
    querySize();
    clampView();
    redrawAll();
    flushOutput();
  }
  if (tty.hungUp) {
    tty.hungUp = 0;
    inputGone();
    posted = true;
  }
  return posted;
}

void drainWakePipe() {
  char sink[wakeDrainBytes];
  while (read(tty.wakePipe[0], sink, sizeof sink) > 0) {
  }
}

// ---- the host's entries ---------------------------------------------------------------------------

bool isClosed(int fd) { return fcntl(fd, F_GETFD) == -1 && errno == EBADF; }

bool ttyAvailable() {
  const char* portuguese = nullptr;
  const char* english = nullptr;
  ttyProblem(&portuguese, &english);
  return english == nullptr;
}

bool ttyInit() {
  tty.inFd = STDIN_FILENO;
  tty.outFd = STDOUT_FILENO;
  if (tcgetattr(tty.inFd, &tty.saved) != 0) return false;
  if (pipe2(tty.wakePipe, O_CLOEXEC | O_NONBLOCK) != 0) return false;
  clock_gettime(CLOCK_MONOTONIC, &tty.startTime);
  tty.depth = colourDepthFromEnvironment(getenv("COLORTERM"), getenv("TERM"));
  for (auto& row : tty.cells) {
    for (Cell& cell : row) cell = Cell{' ', defaultForeground, defaultBackground};
  }
  // Raw bytes: no echo, no line editing, no signals from keys (Ctrl+C is a key of the program and
  // Ctrl+Backslash its Ctrl+Break), no flow control (Ctrl+Q and Ctrl+S reach us), no CR to LF mapping.
  tty.raw = tty.saved;
  tty.raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF);
  tty.raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  tty.raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  tty.raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  tty.raw.c_cflag |= CS8;
  tty.raw.c_cc[VMIN] = 1;
  tty.raw.c_cc[VTIME] = 0;
  installSignals();
  if (!tty.atexitInstalled) {
    atexit(atExitRestore);
    tty.atexitInstalled = true;
  }
  querySize();
  emit(saveTitleSequence);
  enterModes();
  redrawAll();
  flushOutput();
  return true;
}

void ttyShutdown(int) {
#ifdef VERBIA_TTY_AUDIO
  hostAudioShutdown();
#endif
  flushOutput();
  restoreTerminal();
  restoreSignals();
  if (tty.exitMessage[0] != 0) {
    writeAllFd(STDERR_FILENO, tty.exitMessage, static_cast<int>(strlen(tty.exitMessage)));
    writeAllFd(STDERR_FILENO, "\n", 1);
  }
}

void ttyScreenInfo(HostScreenInfo* info) {
  info->cellWidth = 8;
  info->cellHeight = 16;
  info->ascent = 12;
  info->screenWidth = 1024;
  info->screenHeight = 768;
}

void ttyWindowShow(bool) {}

void ttyWindowTitle(const char* latin1) {
  emit("\x1b]0;");
  for (const char* p = latin1; *p != 0; ++p) {
    char utf8[4];
    emit(utf8, latin1ToUtf8(static_cast<uint8_t>(*p), utf8));
  }
  emit("\x07");
  flushOutput();
}

void ttyDrawText(int column, int row, const uint8_t* latin1, int count, uint32_t fg, uint32_t bg) {
  if (row < 0 || row >= gridRows) return;
  int first = column < 0 ? 0 : column;
  int end = column + count > gridColumns ? gridColumns : column + count;
  if (first >= end) return;
  int lastText = -1;  // repainted blanks must not pull the view of a small terminal away
  for (int c = first; c < end; ++c) {
    tty.cells[row][c] = Cell{latin1[c - column], fg, bg};
    if (latin1[c - column] != ' ') lastText = c;
  }
  if (!tty.caretVisible && lastText >= 0 && follow(lastText, row)) {
    redrawAll();
    return;
  }
  showCells(row, first, end);
  drawBox();
  if (tty.caretVisible) placeCaret();
}

void ttyCopyRows(int fromRow, int toRow, int rowCount) {
  if (rowCount <= 0 || fromRow == toRow) return;
  Cell moved[gridRows][gridColumns];
  int n = 0;
  for (int r = fromRow; r < fromRow + rowCount; ++r) {
    if (r < 0 || r >= gridRows) continue;
    memcpy(moved[n], tty.cells[r], sizeof tty.cells[r]);
    ++n;
  }
  for (int i = 0; i < n; ++i) {
    int r = toRow + i + (fromRow < 0 ? -fromRow : 0);
    if (r < 0 || r >= gridRows) continue;
    memcpy(tty.cells[r], moved[i], sizeof tty.cells[r]);
    showCells(r, 0, gridColumns);
  }
  drawBox();
  if (tty.caretVisible) placeCaret();
}

void ttyFillCells(int column0, int row0, int column1, int row1, uint32_t bg) {
  if (column0 < 0) column0 = 0;
  if (row0 < 0) row0 = 0;
  if (column1 > gridColumns) column1 = gridColumns;
  if (row1 > gridRows) row1 = gridRows;
  for (int r = row0; r < row1; ++r) {
    for (int c = column0; c < column1; ++c) tty.cells[r][c] = Cell{' ', tty.cells[r][c].fg, bg};
    showCells(r, column0, column1);
  }
  drawBox();
  if (tty.caretVisible) placeCaret();
}

void ttyCaret(bool visible, int column, int row) {
  tty.caretVisible = visible;
  tty.caretColumn = column < 0 ? 0 : column >= gridColumns ? gridColumns - 1 : column;
  tty.caretRow = row < 0 ? 0 : row >= gridRows ? gridRows - 1 : row;
  if (visible && follow(tty.caretColumn, tty.caretRow)) {
    redrawAll();
  } else {
    placeCaret();
  }
  flushOutput();
}

void ttyBell() {
  emit("\x07");
  flushOutput();
}

// A box in the middle of the terminal in reverse video, its text folded to the box, drawn over the
// cells until it is taken down: every drawing while it is up draws it again on top.
void drawBox() {
  if (!tty.box.up) return;
  constexpr int boxLinesLimit = 12;
  const int width = tty.columns < 64 ? (tty.columns < 12 ? tty.columns : tty.columns - 2) : 62;
  const int inner = width - 4 > 1 ? width - 4 : 1;
  char lines[boxLinesLimit][messageBytes];
  int lineCount = 0;
  snprintf(lines[lineCount++], messageBytes, "%s", tty.box.caption);
  lines[lineCount++][0] = 0;
  const char* p = tty.box.text;
  while (*p != 0 && lineCount < boxLinesLimit - 2) {
    int n = static_cast<int>(strcspn(p, "\r\n"));
    if (n > inner) {
      n = inner;
      for (int k = inner; k > inner / 2; --k) {
        if (p[k] == ' ') {
          n = k;
          break;
        }
      }
    }
    snprintf(lines[lineCount++], messageBytes, "%.*s", n, p);
    p += n;
    while (*p == ' ' || *p == '\r' || *p == '\n') ++p;
  }
  lines[lineCount++][0] = 0;
  snprintf(lines[lineCount++], messageBytes, "%s", "[ Enter ]");
  int top = (tty.rows - lineCount) / 2;
  if (top < 0) top = 0;
  int left = (tty.columns - width) / 2;
  if (left < 0) left = 0;
  emit("\x1b[?25l\x1b[0;7m");
  tty.colourKnown = false;
  for (int i = 0; i < lineCount && top + i < tty.rows; ++i) {
    emitCursorTo(left, top + i);
    int shown = 0;
    emit("  ");
    for (const char* q = lines[i]; *q != 0 && shown < inner; ++q, ++shown) {
      char utf8[4];
      emit(utf8, latin1ToUtf8(static_cast<uint8_t>(*q), utf8));
    }
    for (; shown < inner + 2 && shown + 2 < width; ++shown) emit(" ");
  }
  emit("\x1b[0m");
}

// The box goes up and stays until ttyMessageBoxDone; the keys that answer it come the usual way.
bool ttyMessageBox(const char* latin1Text, const char* latin1Caption, unsigned type) {
  if ((type & MB_ICONSTOP) != 0) snprintf(tty.exitMessage, sizeof tty.exitMessage, "%s", latin1Text);
  snprintf(tty.box.text, sizeof tty.box.text, "%s", latin1Text != nullptr ? latin1Text : "");
  snprintf(tty.box.caption, sizeof tty.box.caption, "%s",
           latin1Caption != nullptr && latin1Caption[0] != 0 ? latin1Caption : "Verbia");
  if (tty.box.up) {  // a box in place of another: what the first one covered comes back first
    tty.box.up = false;
    redrawAll();
  }
  tty.box.up = true;
  drawBox();
  flushOutput();
  return !tty.inputClosed;
}

void ttyMessageBoxDone() {
  if (!tty.box.up) return;
  tty.box.up = false;
  redrawAll();
  flushOutput();
}

void ttyWaitUntil(uint64_t deadlineMs) {
  flushOutput();
  for (;;) {
    if (handleNotices() || platformEventsPending()) return;
    uint64_t now = nowMs();
    if (ttyDecoderPending(tty.decoder) && now >= tty.lastInputMs + ttyEscapeTimeoutMs) {
      TtyKey keys[ttyKeysPerFeed];
      int n = flushTtyDecoder(tty.decoder, keys);
      postKeys(keys, n);
      if (n > 0) return;
    }
    if (now >= deadlineMs) return;
    uint64_t wait = deadlineMs - now;
    if (ttyDecoderPending(tty.decoder)) {
      uint64_t escapeDue = tty.lastInputMs + ttyEscapeTimeoutMs;
      uint64_t untilEscape = escapeDue > now ? escapeDue - now : 0;
      if (untilEscape < wait) wait = untilEscape;
    }
    if (wait > 60000) wait = 60000;
    pollfd watch[2] = {{tty.wakePipe[0], POLLIN, 0}, {tty.inFd, POLLIN, 0}};
    int watched = tty.inputClosed ? 1 : 2;
    int ready = poll(watch, static_cast<nfds_t>(watched), static_cast<int>(wait));
    if (ready < 0 && errno != EINTR) return;
    if (ready <= 0) continue;
    if ((watch[0].revents & POLLIN) != 0) {
      drainWakePipe();
      if (platformEventsPending()) return;  // another thread posted (the sound device's notices)
    }
    if (watched == 2 && watch[1].revents != 0) {
      if ((watch[1].revents & POLLIN) != 0) {
        if (readInput()) return;
      } else {
        inputGone();  // hang-up or error with nothing left to read
        return;
      }
    }
  }
}

// The terminal has no clipboard we can read, so copy and paste stay inside the program.
bool ttyClipboardSet(const char* latin1) {
  snprintf(tty.clipboard, sizeof tty.clipboard, "%s", latin1);
  tty.clipboardFull = true;
  return true;
}

bool ttyClipboardGet(char* latin1, int size) {
  if (!tty.clipboardFull || size <= 0) return false;
  snprintf(latin1, static_cast<size_t>(size), "%s", tty.clipboard);
  return true;
}

}  // namespace

void ttyProblem(const char** portuguese, const char** english) {
  const char* term = getenv("TERM");
  *portuguese = *english = nullptr;
  if (isClosed(STDIN_FILENO)) {
    *portuguese = "a entrada padrao esta fechada (nao ha de onde ler as teclas)";
    *english = "standard input is closed (there are no keys to read)";
  } else if (!isatty(STDIN_FILENO)) {
    *portuguese = "a entrada padrao nao e um terminal (vem de um arquivo ou de um pipe)";
    *english = "standard input is not a terminal (it comes from a file or a pipe)";
  } else if (isClosed(STDOUT_FILENO)) {
    *portuguese = "a saida padrao esta fechada (nao ha onde mostrar a tela)";
    *english = "standard output is closed (there is nowhere to show the screen)";
  } else if (!isatty(STDOUT_FILENO)) {
    *portuguese = "a saida padrao nao e um terminal (vai para um arquivo ou um pipe)";
    *english = "standard output is not a terminal (it goes to a file or a pipe)";
  } else if (term == nullptr || term[0] == 0) {
    *portuguese = "TERM nao esta definido (o tipo do terminal e desconhecido)";
    *english = "TERM is not set (the kind of terminal is unknown)";
  } else if (strcmp(term, "dumb") == 0) {
    *portuguese = "o terminal e TERM=dumb, que nao move o cursor nem pinta a tela";
    *english = "the terminal is TERM=dumb, which cannot move the cursor or colour the screen";
  }
}

const HostBootstrap ttyHost = {
    .name = "tty",
    .available = ttyAvailable,
    .init = ttyInit,
    .shutdown = ttyShutdown,
    .screenInfo = ttyScreenInfo,
    .windowShow = ttyWindowShow,
    .windowTitle = ttyWindowTitle,
    .drawText = ttyDrawText,
    .copyRows = ttyCopyRows,
    .fillCells = ttyFillCells,
    .caret = ttyCaret,
    .bell = ttyBell,
    .messageBox = ttyMessageBox,
    .nowMs = nowMs,
    .waitUntil = ttyWaitUntil,
    .timeOfDay = nullptr,  // the platform's: the local time of the real clock
    .clipboardSet = ttyClipboardSet,
    .clipboardGet = ttyClipboardGet,
    .driveCRoot = nullptr,  // the platform's default, $VERBIA_PREFIX/drive_c
    .fileOpened = nullptr,
#ifdef VERBIA_TTY_AUDIO
    .audioOpen = hostAudioOpen,
    .audioWrite = hostAudioWrite,
    .audioReset = hostAudioReset,
    .audioClose = hostAudioClose,
#else
    .audioOpen = nullptr,  // no sound device in this build: the program runs silent
    .audioWrite = nullptr,
    .audioReset = nullptr,
    .audioClose = nullptr,
#endif
    .wake = wake,
    .messageBoxDone = ttyMessageBoxDone,
    .closeKey = 0x11,  // Ctrl+Q closes: a terminal has no close button of ours
};
