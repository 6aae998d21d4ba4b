// Windows and messages: one queue for the program's thread, fed by the program's own posts and by the
// host's events. Timer and paint messages are made only when nothing else waits; an empty PeekMessage
// yields to the host's clock for a moment, so a polling loop does not spin a core.
#include <cstring>

#include "platform/internal.h"

namespace {

constexpr int maxWindows = 16;
constexpr int maxClasses = 16;
constexpr int maxTimers = 32;
// The queue is a ring of this many slots in ui.queue; when all are taken, enqueue refuses the
// message instead of overwriting an older one.
constexpr int messageQueueCapacity = 4096;  // messages
constexpr int classNameBytes = 64;
constexpr int windowTitleBytes = 256;
constexpr uint64_t pollSliceMs = 1;               // an empty PeekMessage sleeps this long
// With slices of pollSliceMs this is roughly 50 ms of polling in which noteActivity was not called
// and no message came.
constexpr int idlePollCount = 50;                 // empty polls in a row that count as the program waiting
constexpr int frameSize = 4, captionHeight = 20;  // pixels of the window's frame and caption
// Greater than any real due time, so nextTimerDue can start its search for the minimum from it and
// return it when no timer runs.
constexpr uint64_t never = UINT64_MAX;
constexpr LPARAM altContext = LPARAM(1) << 29;
constexpr LPARAM keyUpBits = (LPARAM(1) << 30) | (LPARAM(1) << 31);
constexpr UINT systemMenuFlag = 0x80000000u;  // a system menu's handle is its window's with this bit
constexpr UINT MF_BYPOSITION = 0x0400;

struct WindowClassRecord {
  bool used;
  char name[classNameBytes];
  WNDPROC proc;
  UINT style;
  HBRUSH background;
};

// One slot of the window table. The handle is the identity, not the slot: a window procedure may
// destroy its window during any SendMessage, so code that needs the record afterwards looks it up
// again with findWindow.
struct WindowRecord {
  bool used;
  HWND handle;
  WNDPROC proc;
  HBRUSH background;
  DWORD style;
  int x, y, width, height;
  bool visible;
  // Set for the whole of DestroyWindow, so a second call from inside the WM_DESTROY handler
  // returns FALSE instead of starting over.
  bool destroying;
  bool invalid;  // the invalid region (kept as its bounding rectangle) is not empty
  bool erase;    // the background is to be erased at the next BeginPaint
  RECT invalidRect;
  UINT closeFlags;  // the Close item of the system menu: MF_ENABLED, MF_GRAYED or MF_DISABLED
  char title[windowTitleBytes];
};

// A message plus what MSG has no room for. The extra fields travel with it through the queue, so
// the key state changes when the program takes the key and not when the host delivers it.
struct QueuedMessage {
  MSG msg;
  unsigned modifiers;  // key messages: the modifier state that came with the key
  uint8_t character;   // key-down from a host: the character TranslateMessage makes of it
  bool toFocus;        // host input: goes to the window that has the focus when it is taken
};

// A timer is known by its window and id together. It never puts anything in the queue; takeMessage
// makes WM_TIMER from this record when dueMs has passed.
struct TimerRecord {
  bool used;
  HWND hwnd;
  UINT id;
  UINT periodMs;
  uint64_t dueMs;
  void* proc;
};

using TimerProc = void (*)(HWND, UINT, UINT, DWORD);

}  // namespace

static struct {
  WindowClassRecord classes[maxClasses];
  WindowRecord windows[maxWindows];
  // Incremented before use, so the first window gets 0x11. Handles count up and are not taken back
  // when a window goes, so an old handle does not find the window that later fills the same slot.
  HWND lastHandle = 0x10;
  QueuedMessage queue[messageQueueCapacity];
  // The front slot of the ring and the number of messages; message i lies at (first + i) %
  // messageQueueCapacity.
  int first = 0, count = 0;
  TimerRecord timers[maxTimers];
  UINT lastThreadTimer = 0x7F00;
  bool quitPosted = false;
  int quitCode = 0;
  HWND focus = 0;
  HWND active = 0;
  bool hostFocused = true;
  unsigned modifiers = 0;  // as of the key message last taken
  bool keyDown[256] = {};
  QueuedMessage lastKey{};  // the key-down last taken, for TranslateMessage
  bool lastKeyValid = false;
  int emptyPolls = 0;
  bool inBlockingWait = false;
  bool inPollYield = false;
  struct {
    HWND owner;
    int width, height, x, y;
    // Hides not yet matched by a show; the host's caret is visible only while this is 0 and the
    // caret has an owner.
    int hideCount;
  } caret{};
} ui;

// ---- helpers ------------------------------------------------------------------------------------

static WindowRecord* findWindow(HWND hwnd) {
  if (hwnd == 0) return nullptr;
  for (WindowRecord& w : ui.windows) {
    if (w.used && w.handle == hwnd) return &w;
  }
  return nullptr;
}

bool windowExists(HWND hwnd) { return findWindow(hwnd) != nullptr; }

bool windowShown(HWND hwnd) {
  WindowRecord* w = findWindow(hwnd);
  return w != nullptr && w->visible;
}

// The fallback cell of 8 by 16 pixels also keeps the divisors in clientCells and showHostCaret
// from being zero.
static HostScreenInfo screenInfo() {
  HostScreenInfo info{};
  host().screenInfo(&info);
  if (info.cellWidth <= 0) info.cellWidth = 8;
  if (info.cellHeight <= 0) info.cellHeight = 16;
  return info;
}

// Takes off the frame on both sides and the caption at the top: a window of 648 by 428 has a
// client area of 640 by 400. A window smaller than its borders gets 0, not a negative size.
static void clientSize(const WindowRecord& w, int* width, int* height) {
  int cw = w.width - 2 * frameSize;
  int ch = w.height - 2 * frameSize - captionHeight;
  *width = cw > 0 ? cw : 0;
  *height = ch > 0 ? ch : 0;
}

// Counts text cells, a partly covered one included: 100 pixels at 8 per cell give (100 + 7) / 8 =
// 13 columns. The result is at most 80 by 25, which is also the answer for an unknown window.
void clientCells(HWND hwnd, int* columns, int* rows) {
  *columns = 80;
  *rows = 25;
  WindowRecord* w = findWindow(hwnd);
  if (w == nullptr) return;
  HostScreenInfo info = screenInfo();
  int width, height;
  clientSize(*w, &width, &height);
  int c = (width + info.cellWidth - 1) / info.cellWidth;
  int r = (height + info.cellHeight - 1) / info.cellHeight;
  if (c < *columns) *columns = c;
  if (r < *rows) *rows = r;
}

// Called where the program does something other than poll, so that a loop that works between empty
// polls is not taken for one that waits.
void noteActivity() { ui.emptyPolls = 0; }

static bool enqueue(const QueuedMessage& m, bool atFront) {
  if (ui.count >= messageQueueCapacity) return false;
  if (atFront) {
    // Stepping back by adding capacity - 1 keeps the index from going negative: from slot 0 the
    // new front is slot 4095.
    ui.first = (ui.first + messageQueueCapacity - 1) % messageQueueCapacity;
    ui.queue[ui.first] = m;
  } else {
    ui.queue[(ui.first + ui.count) % messageQueueCapacity] = m;
  }
  ++ui.count;
  return true;
}

// Closes the gap by moving the messages in front of it one slot on, so order is kept and taking
// the first costs no copying. With first = 10 and index 2, slot 12 gets 11, slot 11 gets 10, and
// first becomes 11. Messages before the index keep their index, which is why loops that remove
// several run from the back.
static void removeAt(int index) {  // index counts from the front
  for (int i = index; i > 0; --i) {
    ui.queue[(ui.first + i) % messageQueueCapacity] = ui.queue[(ui.first + i - 1) % messageQueueCapacity];
  }
  ui.first = (ui.first + 1) % messageQueueCapacity;
  --ui.count;
}

static MSG makeMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  MSG m{};
  m.hwnd = hwnd;
  m.message = message;
  m.wParam = wParam;
  m.lParam = lParam;
  m.time = static_cast<DWORD>(host().nowMs());
  return m;
}

// Does not check that the window exists; PostMessage does that for the program's own posts. The
// message carries no modifiers and no host character.
bool postQueued(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  QueuedMessage m{makeMessage(hwnd, msg, wParam, lParam), 0, 0, false};
  return enqueue(m, false);
}

static void sendFocus(HWND to) {
  HWND from = ui.focus;
  if (from == to) return;
  // The new focus is stored before either message goes out, so a handler that calls GetFocus sees
  // it, and one that sets the same focus again returns at once. Each window is looked up just
  // before its message, since the WM_KILLFOCUS handler may have destroyed the other one.
  ui.focus = to;
  if (from != 0 && findWindow(from) != nullptr) SendMessage(from, WM_KILLFOCUS, to, 0);
  if (to != 0 && findWindow(to) != nullptr) SendMessage(to, WM_SETFOCUS, from, 0);
}

// The window that stands for the program towards the host: the active one, else the first visible
// one in table order, else 0.
static HWND mainWindow() {
  if (findWindow(ui.active) != nullptr) return ui.active;
  for (WindowRecord& w : ui.windows) {
    if (w.used && w.visible) return w.handle;
  }
  return 0;
}

static void invalidateWhole(WindowRecord& w, bool erase) {
  int width, height;
  clientSize(w, &width, &height);
  // A client area without pixels has nothing to paint, and marking it would produce WM_PAINT for
  // an empty rectangle.
  if (width <= 0 || height <= 0) return;
  w.invalidRect = RECT{0, 0, width, height};
  w.invalid = true;
  // A pending erase stays pending even if this call does not ask for one.
  w.erase = w.erase || erase;
}

// Alt makes a key a system key, but Ctrl and Alt together do not, so such combinations arrive as
// WM_KEYDOWN. F10 is a system key with or without Alt.
static bool isSystemKey(int virtualKey, unsigned modifiers) {
  return ((modifiers & hostAlt) != 0 && (modifiers & hostCtrl) == 0) || virtualKey == VK_F10;
}

// Turns waiting host events into queued messages or changed state. A focus event calls window
// procedures directly through sendFocus, so program code can run, and windows can vanish, before
// this returns.
void drainHostEvents() {
  HostEvent e;
  while (takeHostEvent(&e)) {
    switch (e.kind) {
      case HostEventKind::key: {
        bool sys = isSystemKey(e.virtualKey, e.modifiers);
        UINT message = e.down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
        // The low word is a repeat count of 1, bit 29 tells that Alt was held, and bits 30 and 31
        // are set on release. Pressing X with Alt held gives 0x20000001.
        LPARAM lParam = 1 | ((e.modifiers & hostAlt) != 0 ? altContext : 0) | (e.down ? 0 : keyUpBits);
        // The window stays 0 here: toFocus makes takeMessage fill in the focus of the moment the
        // key is taken, so keys typed ahead follow a focus change.
        QueuedMessage m{makeMessage(0, message, static_cast<WPARAM>(e.virtualKey & 0xFF), lParam), e.modifiers,
                        e.down ? e.character : uint8_t{0}, true};
        enqueue(m, false);
        break;
      }
      case HostEventKind::close: {
        // The host's close request takes the way of the system menu, so the program can intercept
        // WM_SYSCOMMAND and a disabled Close item blocks it in DefWindowProc.
        HWND target = mainWindow();
        if (target != 0) postQueued(target, WM_SYSCOMMAND, SC_CLOSE, 0);
        break;
      }
      case HostEventKind::focus:
        ui.hostFocused = e.down;
        // ui.active is left alone when the host loses focus, so mainWindow finds the same window
        // again when focus returns.
        sendFocus(e.down ? mainWindow() : 0);
        break;
      case HostEventKind::repaint:
        for (WindowRecord& w : ui.windows) {
          if (w.used && w.visible) invalidateWhole(w, true);
        }
        break;
      // This may post MM_WOM_DONE, which then lines up behind the messages already queued.
      case HostEventKind::audioDone: waveAudioDone(e.tag); break;
    }
  }
}

// Both limits 0 mean no filter; otherwise the range includes both ends.
static bool inRange(UINT message, UINT first, UINT last) {
  return (first == 0 && last == 0) || (message >= first && message <= last);
}

// Runs from WM_KEYDOWN, 0x0100, through the character and system key messages up to 0x0108.
static bool isKeyMessage(UINT message) { return message >= WM_KEYDOWN && message <= 0x0108; }

static TimerRecord* dueTimer(HWND filter, uint64_t now) {
  TimerRecord* best = nullptr;
  for (TimerRecord& t : ui.timers) {
    if (!t.used || t.dueMs > now) continue;
    if (filter != 0 && t.hwnd != filter) continue;
    // The longest overdue timer wins, so a timer with a short period cannot starve the others; on
    // a tie the lower slot is taken.
    if (best == nullptr || t.dueMs < best->dueMs) best = &t;
  }
  return best;
}

// Takes (or looks at) the next message in the platform's order: posted and input messages, then the
// quit message, then paint, then timers.
static bool takeMessage(MSG* out, HWND filter, UINT first, UINT last, bool remove) {
  // Host events are drained before the search, so input that has already arrived takes precedence
  // over quit, paint and timer messages.
  drainHostEvents();
  for (int i = 0; i < ui.count; ++i) {
    QueuedMessage& q = ui.queue[(ui.first + i) % messageQueueCapacity];
    MSG m = q.msg;
    // Only the copy gets the focus window. The queued entry stays open, so looking at a key
    // without removing it does not tie it to a window.
    if (q.toFocus) m.hwnd = ui.focus;
    if (filter != 0 && m.hwnd != filter) continue;
    if (!inRange(m.message, first, last)) continue;
    if (out != nullptr) *out = m;
    if (remove) {
      // Copied before removeAt, because q refers to a ring slot that the removal may overwrite.
      QueuedMessage taken = q;
      taken.msg = m;
      removeAt(i);
      if (isKeyMessage(m.message)) {
        // Key state moves on only here, as the program takes each key, so GetKeyState agrees with
        // the message being handled even when the host is already further on.
        ui.modifiers = taken.modifiers;
        bool down = m.message == WM_KEYDOWN || m.message == WM_SYSKEYDOWN;
        // Character messages carry a character in wParam, not a key number, so they must not touch
        // keyDown.
        if (m.message != WM_CHAR && m.message != WM_SYSCHAR && m.message != 0x0103 && m.message != 0x0107) {
          ui.keyDown[m.wParam & 0xFF] = down;
        }
        if (down) {
          ui.lastKey = taken;
          ui.lastKeyValid = true;
        }
      }
    }
    return true;
  }
  // The quit message is held back until no queued message matches, and a call that asks for one
  // window's messages does not see it.
  if (ui.quitPosted && filter == 0 && inRange(WM_QUIT, first, last)) {
    if (out != nullptr) *out = makeMessage(0, WM_QUIT, static_cast<WPARAM>(ui.quitCode), 0);
    if (remove) ui.quitPosted = false;
    return true;
  }
  if (inRange(WM_PAINT, first, last)) {
    for (WindowRecord& w : ui.windows) {
      if (!w.used || !w.visible || !w.invalid || (filter != 0 && w.handle != filter)) continue;
      if (out != nullptr) *out = makeMessage(w.handle, WM_PAINT, 0, 0);
      return true;  // stays until the region is validated
    }
  }
  if (inRange(WM_TIMER, first, last)) {
    uint64_t now = host().nowMs();
    if (TimerRecord* t = dueTimer(filter, now)) {
      if (out != nullptr) {
        *out = makeMessage(t->hwnd, WM_TIMER, t->id, reinterpret_cast<LPARAM>(t->proc));
      }
      // The next period counts from now, so missed ticks are not made up: a 100 ms timer due at
      // 1000 and taken at 1350 fires once and is next due at 1450.
      if (remove) t->dueMs = now + t->periodMs;
      return true;
    }
  }
  return false;
}

static uint64_t nextTimerDue() {
  uint64_t due = never;
  for (const TimerRecord& t : ui.timers) {
    if (t.used && t.dueMs < due) due = t.dueMs;
  }
  return due;
}

uint64_t platformNextTimerMs() { return nextTimerDue(); }

// True in two cases: the program sleeps in waitForMessage, or it is inside the yield of
// PeekMessage after idlePollCount empty polls in a row. Both flags are set only around the host's
// wait, so at other times the answer is false.
bool platformProgramWaits() { return ui.inBlockingWait || (ui.inPollYield && ui.emptyPolls >= idlePollCount); }

// Sleeps until a message (of the filter's) can be taken; a due timer counts.
static void waitForMessage(HWND filter = 0, UINT first = 0, UINT last = 0) {
  for (;;) {
    // Only looks and leaves the message in place; the caller takes it. The test is repeated after
    // each wait because the host may wake for an event that yields no matching message.
    if (takeMessage(nullptr, filter, first, last, false)) return;
    ui.inBlockingWait = true;
    host().waitUntil(nextTimerDue());
    ui.inBlockingWait = false;
  }
}

void waitForBoxAnswer() {
  // Keys typed before the box appeared were meant for the program, not as answers to a box unseen.
  drainHostEvents();
  // Runs from the back because removeAt leaves the indexes of the messages before i unchanged.
  for (int i = ui.count - 1; i >= 0; --i) {
    if (isKeyMessage(ui.queue[(ui.first + i) % messageQueueCapacity].msg.message)) removeAt(i);
  }
  for (;;) {
    MSG m{};
    if (!takeMessage(&m, 0, 0, 0, true)) {
      // Sleeps until something can be taken and then goes round again; paint and timer messages
      // reach the program's windows while the box is up.
      waitForMessage();
      continue;
    }
    if (m.message == WM_QUIT) {
      // Taking WM_QUIT cleared quitPosted, so it is posted again for the program's own message
      // loop to find.
      PostQuitMessage(static_cast<int>(m.wParam));  // the window went: its program's end comes next
      return;
    }
    if (isKeyMessage(m.message)) {
      // takeMessage has just set ui.modifiers from this very key, so the test concerns the state
      // at the press. Enter with Ctrl or Alt held does not answer the box.
      bool enter = m.message == WM_KEYDOWN && (m.wParam & 0xFF) == static_cast<WPARAM>(VK_RETURN) &&
                   (ui.modifiers & (hostCtrl | hostAlt)) == 0;
      if (enter) return;
      continue;  // the box's keys are its own
    }
    DispatchMessage(&m);
  }
}

// ---- messages -----------------------------------------------------------------------------------

BOOL PeekMessage(MSG* msg, HWND hwnd, UINT first, UINT last, UINT removeFlags) {
  // Without PM_REMOVE a queued message stays where it is, a due timer stays due and a quit stays
  // posted, so the next call finds them again.
  if (takeMessage(msg, hwnd, first, last, (removeFlags & PM_REMOVE) != 0)) {
    ui.emptyPolls = 0;
    return TRUE;
  }
  // Stops at the limit, as platformProgramWaits only asks whether it was reached; a program may
  // poll for hours without the count overflowing.
  if (ui.emptyPolls < idlePollCount) ++ui.emptyPolls;
  ui.inPollYield = true;
  host().waitUntil(host().nowMs() + pollSliceMs);
  ui.inPollYield = false;
  return FALSE;
}

BOOL GetMessage(MSG* msg, HWND hwnd, UINT first, UINT last) {
  // The message goes to a local first, so the return value can be worked out even when msg is
  // null.
  MSG m{};
  for (;;) {
    if (takeMessage(&m, hwnd, first, last, true)) break;
    // The same filter is passed on; waiting for just any message would return at once for one that
    // takeMessage then refuses, and the loop would spin.
    waitForMessage(hwnd, first, last);
  }
  ui.emptyPolls = 0;
  if (msg != nullptr) *msg = m;
  return m.message == WM_QUIT ? FALSE : TRUE;
}

void WaitMessage() {
  waitForMessage();
  ui.emptyPolls = 0;
}

// The character a key makes, for key messages that did not come from a host.
static uint8_t characterOf(WPARAM virtualKey, unsigned modifiers, bool sys) {
  // Returns 0 for a key that makes no character.
  int vk = static_cast<int>(virtualKey & 0xFF);
  bool shift = (modifiers & hostShift) != 0, ctrl = (modifiers & hostCtrl) != 0;
  if (vk >= 'A' && vk <= 'Z') {
    // Ctrl with a letter makes a control character: Ctrl+C is 67 - 65 + 1 = 3. With Alt held as
    // well there is none.
    if (ctrl && !sys) return (modifiers & hostAlt) != 0 ? 0 : static_cast<uint8_t>(vk - 'A' + 1);
    // Key numbers of letters are the capitals, so 32 is added for small letters: 65 becomes 97.
    // System keys give the small letter whatever Shift says.
    return static_cast<uint8_t>(shift && !sys ? vk : vk + 32);
  }
  if (vk >= '0' && vk <= '9') return ctrl ? 0 : static_cast<uint8_t>(vk);
  switch (vk) {
    case VK_SPACE: return ' ';
    case VK_RETURN: return 13;
    case VK_BACK: return 8;
    case VK_TAB: return ctrl ? 0 : 9;
    case VK_ESCAPE: return 27;
    default: return 0;
  }
}

// TRUE means that the message was a key message, not that a character was made; key releases and
// keys without a character return it too.
BOOL TranslateMessage(const MSG* msg) {
  if (msg == nullptr || !isKeyMessage(msg->message)) return FALSE;
  if (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN) return TRUE;
  bool sys = msg->message == WM_SYSKEYDOWN;
  uint8_t c;
  unsigned modifiers = ui.modifiers;
  const MSG& k = ui.lastKey.msg;
  // Agreement in window, message, key, lParam and time means msg is the key-down last taken, so
  // the character and modifiers stored with it apply. A key message that does not match, such as
  // one the program put together itself, goes through characterOf.
  if (ui.lastKeyValid && k.hwnd == msg->hwnd && k.message == msg->message && k.wParam == msg->wParam &&
      k.lParam == msg->lParam && k.time == msg->time) {
    c = ui.lastKey.character;
    modifiers = ui.lastKey.modifiers;
  } else {
    c = characterOf(msg->wParam, modifiers, sys);
  }
  if (c == 0) return TRUE;
  // The character goes to the front of the queue, so it is the message right after its key-down.
  QueuedMessage m{makeMessage(msg->hwnd, sys ? WM_SYSCHAR : WM_CHAR, c, msg->lParam), modifiers, 0, false};
  // The modifiers go along because taking the character sets ui.modifiers again; without them
  // Shift would seem released while WM_CHAR is handled.
  enqueue(m, true);
  return TRUE;
}

// Calls the window procedure directly and does not touch the queue. An unknown window gives 0, the
// same as a procedure that returns 0. The procedure may destroy this or other windows, so record
// pointers held by the caller may be stale afterwards.
LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  WindowRecord* w = findWindow(hwnd);
  if (w == nullptr || w->proc == nullptr) return 0;
  return w->proc(hwnd, msg, wParam, lParam);
}

static void validate(WindowRecord& w) {
  w.invalid = false;
  w.erase = false;
  w.invalidRect = RECT{0, 0, 0, 0};
}

LRESULT DispatchMessage(const MSG* msg) {
  if (msg == nullptr) return 0;
  // A timer set with a procedure carries it in lParam; it is called in place of the window
  // procedure, which does not see this WM_TIMER.
  if (msg->message == WM_TIMER && msg->lParam != 0) {
    reinterpret_cast<TimerProc>(msg->lParam)(msg->hwnd, WM_TIMER, static_cast<UINT>(msg->wParam), msg->time);
    return 0;
  }
  LRESULT result = SendMessage(msg->hwnd, msg->message, msg->wParam, msg->lParam);
  // A window that handled WM_PAINT without painting would be asked again forever: its region is done.
  if (msg->message == WM_PAINT) {
    // Looked up anew, since the paint handler may have destroyed the window.
    if (WindowRecord* w = findWindow(msg->hwnd)) validate(*w);
  }
  return result;
}

BOOL PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Window 0 is accepted and makes a message for the thread; DispatchMessage then finds no window
  // procedure for it.
  if (hwnd != 0 && findWindow(hwnd) == nullptr) return FALSE;
  return postQueued(hwnd, msg, wParam, lParam) ? TRUE : FALSE;
}

void PostQuitMessage(int exitCode) {
  // Quit is a flag and not a queue entry, so it cannot fail on a full queue, and a second call
  // merely replaces the exit code.
  ui.quitPosted = true;
  ui.quitCode = exitCode;
}

// ---- windows ------------------------------------------------------------------------------------

static bool sameClassName(const char* a, const char* b) {
  for (; *a != 0 && *b != 0; ++a, ++b) {
    if (foldCase(static_cast<uint8_t>(*a)) != foldCase(static_cast<uint8_t>(*b))) return false;
  }
  // True only when both names ended together; a name that is the beginning of the other differs
  // here.
  return *a == *b;
}

static WindowClassRecord* findClass(const char* name) {
  if (name == nullptr) return nullptr;
  for (WindowClassRecord& c : ui.classes) {
    if (c.used && sameClassName(c.name, name)) return &c;
  }
  return nullptr;
}

WORD RegisterClass(const WNDCLASS* wc) {
  // A name may have at most 63 characters, so that it fits with its NUL. A name already registered
  // is refused, even in different case, because findClass folds case.
  if (wc == nullptr || wc->lpfnWndProc == nullptr || wc->lpszClassName == nullptr || wc->lpszClassName[0] == 0 ||
      std::strlen(wc->lpszClassName) >= classNameBytes || findClass(wc->lpszClassName) != nullptr) {
    return 0;
  }
  for (int i = 0; i < maxClasses; ++i) {
    WindowClassRecord& c = ui.classes[i];
    if (c.used) continue;
    c.used = true;
    std::strcpy(c.name, wc->lpszClassName);
    c.proc = wc->lpfnWndProc;
    c.style = wc->style;
    c.background = wc->hbrBackground;
    // Slot i gives 0xC000 + i, which is never 0, the value for failure.
    return static_cast<WORD>(0xC000 + i);
  }
  return 0;
}

// Removes what still refers to the window: timers, queued messages, caret, active window and
// focus. The record is cleared last because the steps before it compare against w.handle. Host
// keys still in the queue have window 0 and stay for whichever window gets the focus.
static void freeWindow(WindowRecord& w) {
  for (TimerRecord& t : ui.timers) {
    if (t.used && t.hwnd == w.handle) t.used = false;
  }
  for (int i = ui.count - 1; i >= 0; --i) {
    if (ui.queue[(ui.first + i) % messageQueueCapacity].msg.hwnd == w.handle) removeAt(i);
  }
  if (ui.caret.owner == w.handle) DestroyCaret();
  if (ui.active == w.handle) ui.active = 0;
  if (ui.focus == w.handle) ui.focus = 0;
  w = WindowRecord{};
}

// Fills a free slot, then lets the window procedure take part through WM_GETMINMAXINFO, WM_CREATE,
// WM_SIZE and WM_MOVE, in that order. The window is hidden until ShowWindow. The result is 0 when
// the class is unknown, the table is full or the window did not survive its own creation.
HWND CreateWindow(const char* className, const char* title, DWORD style, int x, int y, int width, int height,
                  HWND parent, HMENU menu, HINSTANCE instance, void* param) {
  noteActivity();
  WindowClassRecord* c = findClass(className);
  if (c == nullptr) return 0;
  WindowRecord* w = nullptr;
  for (WindowRecord& candidate : ui.windows) {
    if (!candidate.used) {
      w = &candidate;
      break;
    }
  }
  if (w == nullptr) return 0;
  HostScreenInfo info = screenInfo();
  *w = WindowRecord{};
  w->used = true;
  w->handle = ++ui.lastHandle;
  w->proc = c->proc;
  w->background = c->background;
  w->style = style;
  w->x = x == CW_USEDEFAULT ? 0 : x;
  w->y = y == CW_USEDEFAULT ? 0 : y;
  // The default size leaves a client area of exactly 80 by 25 cells; with cells of 8 by 16 pixels
  // the window is 648 by 428.
  w->width = width == CW_USEDEFAULT ? 80 * info.cellWidth + 2 * frameSize : width;
  w->height = height == CW_USEDEFAULT ? 25 * info.cellHeight + 2 * frameSize + captionHeight : height;
  // At most 255 characters are copied into a record just zeroed, so the last byte remains the NUL.
  std::strncpy(w->title, title != nullptr ? title : "", windowTitleBytes - 1);
  HWND hwnd = w->handle;

  MINMAXINFO limits{};
  // Larger than the screen by a frame on each side and placed at -4, -4, so the frame of a
  // maximized window lies outside the screen: a 640 by 480 screen gives 648 by 488.
  limits.ptMaxSize = POINT{info.screenWidth + 2 * frameSize, info.screenHeight + 2 * frameSize};
  limits.ptMaxPosition = POINT{-frameSize, -frameSize};
  limits.ptMinTrackSize = POINT{112, 27};
  limits.ptMaxTrackSize = limits.ptMaxSize;
  // The record must already be in the table here, or SendMessage would not find its procedure. The
  // procedure may change the limits in place, and the size is fitted to them below.
  SendMessage(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
  if ((w = findWindow(hwnd)) == nullptr) return 0;
  // The minimum is applied after the maximum, so it wins if the program sets limits that
  // contradict each other.
  if (w->width > limits.ptMaxTrackSize.x) w->width = limits.ptMaxTrackSize.x;
  if (w->height > limits.ptMaxTrackSize.y) w->height = limits.ptMaxTrackSize.y;
  if (w->width < limits.ptMinTrackSize.x) w->width = limits.ptMinTrackSize.x;
  if (w->height < limits.ptMinTrackSize.y) w->height = limits.ptMinTrackSize.y;

  // The initializer follows the member order of CREATESTRUCT, with height before width and y
  // before x.
  CREATESTRUCT create{param, instance, menu, parent, w->height, w->width, w->y, w->x, style, title, className};
  // -1 from WM_CREATE refuses the window: it gets WM_NCDESTROY but no WM_DESTROY, and the caller
  // gets 0.
  if (SendMessage(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&create)) == -1) {
    if ((w = findWindow(hwnd)) != nullptr) {
      SendMessage(hwnd, WM_NCDESTROY, 0, 0);
      freeWindow(*w);
    }
    return 0;
  }
  if ((w = findWindow(hwnd)) == nullptr) return 0;
  int cw, ch;
  clientSize(*w, &cw, &ch);
  // Width in the low word and height in the high word: 640 by 400 is 0x01900280.
  SendMessage(hwnd, WM_SIZE, 0, static_cast<LPARAM>((cw & 0xFFFF) | ((ch & 0xFFFF) << 16)));
  SendMessage(hwnd, WM_MOVE, 0, static_cast<LPARAM>((w->x & 0xFFFF) | ((w->y & 0xFFFF) << 16)));
  return findWindow(hwnd) != nullptr ? hwnd : 0;
}

// Returns whether the window was visible before, not whether the call worked. Every command but
// SW_HIDE has the same effect here.
BOOL ShowWindow(HWND hwnd, int cmdShow) {
  WindowRecord* w = findWindow(hwnd);
  if (w == nullptr) return FALSE;
  BOOL wasVisible = w->visible ? TRUE : FALSE;
  if (cmdShow == SW_HIDE) {
    if (!w->visible) return wasVisible;
    w->visible = false;
    host().windowShow(false);
    if (ui.focus == hwnd) sendFocus(0);
    if (ui.active == hwnd) ui.active = 0;
    return wasVisible;
  }
  if (!w->visible) {
    w->visible = true;
    host().windowShow(true);
    // SetWindowText tells the host only about visible windows, so a title set while hidden is
    // handed over now.
    host().windowTitle(w->title);
    invalidateWhole(*w, true);
  }
  ui.active = hwnd;
  // While the host is elsewhere the window only becomes active; the host's next focus event gives
  // it the focus through mainWindow.
  if (ui.hostFocused) sendFocus(hwnd);
  return wasVisible;
}

void UpdateWindow(HWND hwnd) {
  WindowRecord* w = findWindow(hwnd);
  if (w == nullptr || !w->visible || !w->invalid) return;
  // Paints at once by a direct call, ahead of anything queued. The region is validated afterwards
  // as in DispatchMessage, in case the handler did not call BeginPaint.
  SendMessage(hwnd, WM_PAINT, 0, 0);
  if ((w = findWindow(hwnd)) != nullptr) validate(*w);
}

BOOL DestroyWindow(HWND hwnd) {
  noteActivity();
  WindowRecord* w = findWindow(hwnd);
  if (w == nullptr || w->destroying) return FALSE;
  w->destroying = true;
  if (w->visible) {
    w->visible = false;
    host().windowShow(false);
  }
  if (ui.focus == hwnd) sendFocus(0);
  // The record stays in the table through both messages, so handlers can still use the handle;
  // only then are it and everything tied to it released.
  SendMessage(hwnd, WM_DESTROY, 0, 0);
  SendMessage(hwnd, WM_NCDESTROY, 0, 0);
  if ((w = findWindow(hwnd)) != nullptr) freeWindow(*w);
  return TRUE;
}

static bool closeEnabled(HWND hwnd) {
  WindowRecord* w = findWindow(hwnd);
  return w != nullptr && (w->closeFlags & (MF_GRAYED | MF_DISABLED)) == 0;
}

LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_CLOSE: DestroyWindow(hwnd); return 0;
    case WM_SYSCOMMAND:
      // The low four bits of the command are masked off before comparing: 0xF063 counts as
      // SC_CLOSE, 0xF060.
      if ((wParam & 0xFFF0) == SC_CLOSE && closeEnabled(hwnd)) SendMessage(hwnd, WM_CLOSE, 0, 0);
      return 0;
    case WM_SYSKEYDOWN:
      // Alt+F4 is the system menu's Close.
      if ((wParam & 0xFF) == static_cast<WPARAM>(VK_F4) && ((lParam & altContext) != 0 || GetKeyState(VK_MENU) < 0)) {
        // Sent to the window procedure instead of closing here, so a program that handles
        // WM_SYSCOMMAND sees Alt+F4 as well.
        SendMessage(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
      }
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      // The empty pair still matters: BeginPaint erases the background if that is due and
      // validates the region.
      BeginPaint(hwnd, &ps);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_ERASEBKGND: {
      WindowRecord* w = findWindow(hwnd);
      // 0 tells BeginPaint that nothing was erased, which it passes on to the program in fErase.
      if (w == nullptr || w->background == 0) return 0;
      eraseWindowBackground(hwnd, w->background);
      return 1;
    }
    default: return 0;
  }
}

// ---- timers -------------------------------------------------------------------------------------

UINT SetTimer(HWND hwnd, UINT id, UINT elapseMs, void* timerProc) {
  noteActivity();
  if (hwnd != 0 && findWindow(hwnd) == nullptr) return 0;
  TimerRecord* slot = nullptr;
  if (hwnd != 0) {
    for (TimerRecord& t : ui.timers) {
      // Setting a window's timer again under the same id replaces period, due time and procedure
      // instead of using a second slot.
      if (t.used && t.hwnd == hwnd && t.id == id) slot = &t;
    }
  }
  if (slot == nullptr) {
    for (TimerRecord& t : ui.timers) {
      if (!t.used) {
        slot = &t;
        break;
      }
    }
  }
  if (slot == nullptr) return 0;
  // Without a window the caller's id is ignored and a new one is made, starting at 0x7F01;
  // KillTimer needs the returned value.
  if (hwnd == 0) id = ++ui.lastThreadTimer;
  // A period of 0 becomes 1 ms; otherwise the timer would be due again in the very moment it was
  // taken.
  UINT period = elapseMs > 0 ? elapseMs : 1;
  *slot = TimerRecord{true, hwnd, id, period, host().nowMs() + period, timerProc};
  // 0 means failure, so a window's timer with id 0 returns 1, although KillTimer still knows it by
  // 0.
  return id != 0 ? id : 1;
}

BOOL KillTimer(HWND hwnd, UINT id) {
  noteActivity();
  for (TimerRecord& t : ui.timers) {
    if (t.used && t.hwnd == hwnd && t.id == id) {
      // Since WM_TIMER is not queued, no message of this timer can turn up after this.
      t.used = false;
      return TRUE;
    }
  }
  return FALSE;
}

// ---- painting -----------------------------------------------------------------------------------

void InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase) {
  noteActivity();
  for (WindowRecord& w : ui.windows) {
    // Window 0 stands for all windows, each clipped to its own client area.
    if (!w.used || (hwnd != 0 && w.handle != hwnd)) continue;
    int width, height;
    clientSize(w, &width, &height);
    RECT r = rect != nullptr ? *rect : RECT{0, 0, width, height};
    if (r.left < 0) r.left = 0;
    if (r.top < 0) r.top = 0;
    if (r.right > width) r.right = width;
    if (r.bottom > height) r.bottom = height;
    // Nothing is left after clipping, so neither the region nor the erase flag changes.
    if (r.left >= r.right || r.top >= r.bottom) continue;
    if (!w.invalid) {
      w.invalidRect = r;
    } else {
      // The region grows to the rectangle around both: 0,0,10,10 joined with 50,50,60,60 becomes
      // 0,0,60,60, so untouched pixels in between are painted too.
      RECT& u = w.invalidRect;
      if (r.left < u.left) u.left = r.left;
      if (r.top < u.top) u.top = r.top;
      if (r.right > u.right) u.right = r.right;
      if (r.bottom > u.bottom) u.bottom = r.bottom;
    }
    w.invalid = true;
    w.erase = w.erase || erase != FALSE;
  }
}

HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps) {
  WindowRecord* w = findWindow(hwnd);
  if (w == nullptr) return 0;
  HDC dc = GetDC(hwnd);
  PAINTSTRUCT p{};
  p.hdc = dc;
  p.rcPaint = w->invalid ? w->invalidRect : RECT{0, 0, 0, 0};
  // Read before validate clears it. Validating ahead of WM_ERASEBKGND means that an area the erase
  // handler invalidates is not wiped out by this call.
  bool erase = w->erase;
  validate(*w);
  // fErase is TRUE only when an erase was due and the handler returned 0, leaving the background
  // to the program.
  if (erase) p.fErase = SendMessage(hwnd, WM_ERASEBKGND, dc, 0) == 0 ? TRUE : FALSE;
  if (ps != nullptr) *ps = p;
  return dc;
}

void EndPaint(HWND hwnd, const PAINTSTRUCT* ps) {
  if (ps != nullptr) ReleaseDC(hwnd, ps->hdc);
}

// ---- window state -------------------------------------------------------------------------------

int GetSystemMetrics(int index) {
  HostScreenInfo info = screenInfo();
  switch (index) {
    case SM_CXSCREEN: return info.screenWidth;
    case SM_CYSCREEN: return info.screenHeight;
    case SM_CYCAPTION: return captionHeight;
    case SM_CXFRAME:
    case SM_CYFRAME: return frameSize;
    default: return 0;
  }
}

// Gives 0 while the host's window lacks the focus, even though ui.active still remembers the
// window.
HWND GetActiveWindow() { return ui.hostFocused && findWindow(ui.active) != nullptr ? ui.active : 0; }

HWND GetFocus() { return ui.focus; }

void GetWindowRect(HWND hwnd, RECT* rect) {
  if (rect == nullptr) return;
  WindowRecord* w = findWindow(hwnd);
  *rect = w != nullptr ? RECT{w->x, w->y, w->x + w->width, w->y + w->height} : RECT{0, 0, 0, 0};
}

void GetClientRect(HWND hwnd, RECT* rect) {
  if (rect == nullptr) return;
  WindowRecord* w = findWindow(hwnd);
  int width = 0, height = 0;
  if (w != nullptr) clientSize(*w, &width, &height);
  *rect = RECT{0, 0, width, height};
}

void SetWindowText(HWND hwnd, const char* text) {
  WindowRecord* w = findWindow(hwnd);
  if (w == nullptr) return;
  std::strncpy(w->title, text != nullptr ? text : "", windowTitleBytes - 1);
  w->title[windowTitleBytes - 1] = 0;
  if (w->visible) host().windowTitle(w->title);
}

HMENU GetSystemMenu(HWND hwnd, BOOL revert) {
  WindowRecord* w = findWindow(hwnd);
  if (w == nullptr) return 0;
  // Reverting enables Close again and returns no handle; only a call without revert gives one for
  // EnableMenuItem.
  if (revert) {
    w->closeFlags = MF_ENABLED;
    return 0;
  }
  return hwnd | systemMenuFlag;
}

BOOL EnableMenuItem(HMENU menu, UINT id, UINT flags) {
  WindowRecord* w = (menu & systemMenuFlag) != 0 ? findWindow(menu & ~systemMenuFlag) : nullptr;
  // Close, named by its command, is the only item there is; anything else returns -1. On success
  // the result is the state before the call.
  if (w == nullptr || id != SC_CLOSE || (flags & MF_BYPOSITION) != 0) return -1;
  UINT previous = w->closeFlags;
  w->closeFlags = flags & (MF_GRAYED | MF_DISABLED);
  return static_cast<BOOL>(previous);
}

int16_t GetKeyState(int virtualKey) {
  bool down;
  switch (virtualKey) {
    case VK_SHIFT: down = (ui.modifiers & hostShift) != 0; break;
    case VK_CONTROL: down = (ui.modifiers & hostCtrl) != 0; break;
    case VK_MENU: down = (ui.modifiers & hostAlt) != 0; break;
    default: down = ui.keyDown[virtualKey & 0xFF]; break;
  }
  // A negative value means down, as callers test for < 0. The state is that of the key message
  // last taken, not of the keyboard at this moment.
  return down ? static_cast<int16_t>(-128) : 0;
}

// Nothing is loaded; the handle is a number made from the low 12 bits of the id, so id 1 gives
// 0x1001, and cursors count from 0x2000.
HICON LoadIcon(HINSTANCE, int id) { return 0x1000 + static_cast<HICON>(id & 0xFFF); }
HCURSOR LoadCursor(HINSTANCE, int id) { return 0x2000 + static_cast<HCURSOR>(id & 0xFFF); }

// ---- caret --------------------------------------------------------------------------------------

static void showHostCaret(bool visible) {
  HostScreenInfo info = screenInfo();
  // The program places the caret in pixels, the host in cells: x = 83 with cells 8 wide is column
  // 10.
  host().caret(visible, ui.caret.x / info.cellWidth, ui.caret.y / info.cellHeight);
}

void CreateCaret(HWND hwnd, HANDLE, int width, int height) {
  if (findWindow(hwnd) == nullptr) return;
  // There is one caret for all windows, so creating one takes the old one away, whichever window
  // owned it.
  DestroyCaret();
  ui.caret.owner = hwnd;
  ui.caret.width = width;
  ui.caret.height = height;
  ui.caret.x = ui.caret.y = 0;
  ui.caret.hideCount = 1;  // a new caret is hidden until ShowCaret
}

void SetCaretPos(int x, int y) {
  if (ui.caret.owner == 0) return;
  ui.caret.x = x;
  ui.caret.y = y;
  // A hidden caret only remembers the position; ShowCaret passes it to the host later.
  if (ui.caret.hideCount == 0) showHostCaret(true);
}

void ShowCaret(HWND hwnd) {
  if (ui.caret.owner == 0 || (hwnd != 0 && hwnd != ui.caret.owner) || ui.caret.hideCount == 0) return;
  // Hides add up: after two HideCaret calls the caret returns with the second ShowCaret. At 0 a
  // further ShowCaret does nothing, so extra calls are not saved up.
  if (--ui.caret.hideCount == 0) showHostCaret(true);
}

void HideCaret(HWND hwnd) {
  if (ui.caret.owner == 0 || (hwnd != 0 && hwnd != ui.caret.owner)) return;
  if (ui.caret.hideCount++ == 0) showHostCaret(false);
}

void DestroyCaret() {
  if (ui.caret.owner == 0) return;
  // The host is told before the state is cleared, and only if the caret was showing.
  if (ui.caret.hideCount == 0) showHostCaret(false);
  ui.caret = {};
}

// ---- for tests ----------------------------------------------------------------------------------

void resetWindowsForTest() {
  // Windows are dropped without messages to their procedures. Registered classes and the counters
  // for handles and thread timer ids are kept, so handles from before the reset do not match new
  // windows.
  if (ui.caret.owner != 0 && ui.caret.hideCount == 0) showHostCaret(false);
  ui.caret = {};
  for (WindowRecord& w : ui.windows) w = WindowRecord{};
  for (TimerRecord& t : ui.timers) t = TimerRecord{};
  ui.first = ui.count = 0;
  ui.quitPosted = false;
  ui.quitCode = 0;
  ui.focus = ui.active = 0;
  ui.hostFocused = true;
  ui.modifiers = 0;
  std::memset(ui.keyDown, 0, sizeof ui.keyDown);
  ui.lastKeyValid = false;
  ui.emptyPolls = 0;
}

void platformResetForTest() {
  resetWaveForTest();
  resetHostEventsForTest();
  resetWindowsForTest();
  resetGdiForTest();
  resetClipboardForTest();
  resetFilesForTest();
  resetMiscForTest();
}
