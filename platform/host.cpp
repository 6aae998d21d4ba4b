// The current host, the defaults for what a host leaves out, and the thread-safe hand-over of host
// events. Before any host is started the built-in default host serves: real clock, no screen, no sound,
// drive C: in the user's data folder. The tools run on it.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>

#include "platform/internal.h"

namespace {

constexpr int hostEventCapacity = 4096;       // events
constexpr int keyEventReserve = 256;          // events kept free for notices that must not be lost
constexpr int defaultClipboardBytes = 65536;  // bytes of the default host's clipboard
constexpr int driveRootBytes = 4096;          // bytes of a host path

using SteadyClock = std::chrono::steady_clock;

struct EventQueue {
  std::mutex lock;
  std::condition_variable posted;
  HostEvent events[hostEventCapacity];
  int first = 0;
  int count = 0;
};

}  // namespace

static struct {
  HostBootstrap current{};
  bool started = false;
  bool filled = false;
  SteadyClock::time_point clockStart = SteadyClock::now();
  char clipboard[defaultClipboardBytes] = {};
  bool clipboardHasText = false;
  char driveRoot[driveRootBytes] = {};
} hostState;

static EventQueue& eventQueue() {
  static EventQueue queue;  // built on first use: hosts may post from their threads early
  return queue;
}

// ---- the defaults -------------------------------------------------------------------------------

static bool defaultAvailable() { return true; }
static bool defaultInit() { return true; }
static void defaultShutdown(int) {}
static void defaultScreenInfo(HostScreenInfo* info) {
  info->cellWidth = 8;
  info->cellHeight = 16;
  info->ascent = 12;
  info->screenWidth = 640;
  info->screenHeight = 480;
}
static void defaultWindowShow(bool) {}
static void defaultWindowTitle(const char*) {}
static void defaultDrawText(int, int, const uint8_t*, int, uint32_t, uint32_t) {}
static void defaultCopyRows(int, int, int) {}
static void defaultFillCells(int, int, int, int, uint32_t) {}
static void defaultCaret(bool, int, int) {}
static void defaultBell() {}

// With no screen a message box still has to reach someone: it goes to the standard error, and nobody
// is there to answer it.
static bool defaultMessageBox(const char* text, const char* caption, unsigned) {
  std::fprintf(stderr, "%s: %s\n", caption != nullptr ? caption : "Erro", text != nullptr ? text : "");
  return false;
}
static void defaultMessageBoxDone() {}

static uint64_t defaultNowMs() {
  auto elapsed = SteadyClock::now() - hostState.clockStart;
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

// Sleeps on the real clock; a posted event ends the sleep at once.
static void defaultWaitUntil(uint64_t deadlineMs) {
  EventQueue& queue = eventQueue();
  std::unique_lock<std::mutex> guard(queue.lock);
  for (;;) {
    if (queue.count > 0) return;
    uint64_t now = hostState.current.nowMs != nullptr ? hostState.current.nowMs() : defaultNowMs();
    if (now >= deadlineMs) return;
    uint64_t left = deadlineMs - now;
    if (left > 60000) left = 60000;  // wakes now and then; callers loop
    queue.posted.wait_for(guard, std::chrono::milliseconds(left));
  }
}

static void defaultTimeOfDay(int* hour, int* minute, int* second, int* hundredths) {
  auto now = std::chrono::system_clock::now();
  std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&seconds, &local);
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  *hour = local.tm_hour;
  *minute = local.tm_min;
  *second = local.tm_sec;
  *hundredths = static_cast<int>(ms / 10);
}

static bool defaultClipboardSet(const char* latin1) {
  std::snprintf(hostState.clipboard, sizeof hostState.clipboard, "%s", latin1 != nullptr ? latin1 : "");
  hostState.clipboardHasText = true;
  return true;
}

static bool defaultClipboardGet(char* latin1, int size) {
  if (!hostState.clipboardHasText || size <= 0) return false;
  std::snprintf(latin1, static_cast<size_t>(size), "%s", hostState.clipboard);
  return true;
}

// $VERBIA_PREFIX/drive_c, or ~/.verbia/drive_c; asked again on every call so that a test's fresh
// prefix is seen.
static const char* defaultDriveCRoot() {
  const char* prefix = std::getenv("VERBIA_PREFIX");
  if (prefix != nullptr && prefix[0] != 0) {
    std::snprintf(hostState.driveRoot, sizeof hostState.driveRoot, "%s/drive_c", prefix);
  } else {
    const char* home = std::getenv("HOME");
    std::snprintf(hostState.driveRoot, sizeof hostState.driveRoot, "%s/.verbia/drive_c",
                  home != nullptr && home[0] != 0 ? home : ".");
  }
  size_t n = std::strlen(hostState.driveRoot);
  while (n > 1 && hostState.driveRoot[n - 1] == '/') hostState.driveRoot[--n] = 0;
  return hostState.driveRoot;
}

static void defaultFileOpened(const char*, unsigned) {}
static bool defaultAudioOpen(int, int, int) { return false; }
static void defaultAudioWrite(const uint8_t*, uint32_t, uintptr_t tag) { platformPostAudioDone(tag); }
static void defaultAudioReset() {}
static void defaultAudioClose() {}
static void defaultWake() {}

static const HostBootstrap defaultHost = {
    .name = "default",
    .available = defaultAvailable,
    .init = defaultInit,
    .shutdown = defaultShutdown,
    .screenInfo = defaultScreenInfo,
    .windowShow = defaultWindowShow,
    .windowTitle = defaultWindowTitle,
    .drawText = defaultDrawText,
    .copyRows = defaultCopyRows,
    .fillCells = defaultFillCells,
    .caret = defaultCaret,
    .bell = defaultBell,
    .messageBox = defaultMessageBox,
    .nowMs = defaultNowMs,
    .waitUntil = defaultWaitUntil,
    .timeOfDay = defaultTimeOfDay,
    .clipboardSet = defaultClipboardSet,
    .clipboardGet = defaultClipboardGet,
    .driveCRoot = defaultDriveCRoot,
    .fileOpened = defaultFileOpened,
    .audioOpen = defaultAudioOpen,
    .audioWrite = defaultAudioWrite,
    .audioReset = defaultAudioReset,
    .audioClose = defaultAudioClose,
    .wake = defaultWake,
    .messageBoxDone = defaultMessageBoxDone,
    .closeKey = 0,
};

// Every null entry gets the default's.
static HostBootstrap filledIn(const HostBootstrap& given) {
  HostBootstrap h = given;
#define FILL(entry) \
  if (h.entry == nullptr) h.entry = defaultHost.entry
  FILL(available);
  FILL(init);
  FILL(shutdown);
  FILL(screenInfo);
  FILL(windowShow);
  FILL(windowTitle);
  FILL(drawText);
  FILL(copyRows);
  FILL(fillCells);
  FILL(caret);
  FILL(bell);
  FILL(messageBox);
  FILL(nowMs);
  FILL(waitUntil);
  FILL(timeOfDay);
  FILL(clipboardSet);
  FILL(clipboardGet);
  FILL(driveCRoot);
  FILL(fileOpened);
  FILL(audioOpen);
  FILL(audioWrite);
  FILL(audioReset);
  FILL(audioClose);
  FILL(wake);
  FILL(messageBoxDone);
#undef FILL
  if (h.name == nullptr) h.name = "?";
  return h;
}

// Hosts post from their own threads (the audio callback) while the program thread may be starting a
// host: the wake entry they call is kept apart, atomically.
static std::atomic<void (*)()> currentWake{defaultWake};

const HostBootstrap& host() {
  if (!hostState.filled) {
    hostState.current = defaultHost;
    hostState.filled = true;
  }
  return hostState.current;
}

bool platformStart(const HostBootstrap* bootstrap) {
  if (bootstrap == nullptr) return false;
  host();
  HostBootstrap previous = hostState.current;
  hostState.current = filledIn(*bootstrap);
  if (!hostState.current.init()) {
    hostState.current = previous;
    return false;
  }
  currentWake.store(hostState.current.wake);
  hostState.started = true;
  return true;
}

const HostBootstrap* platformHost() { return &host(); }

// ---- the event queue ----------------------------------------------------------------------------

static void postEvent(const HostEvent& event, bool droppable) {
  EventQueue& queue = eventQueue();
  {
    std::lock_guard<std::mutex> guard(queue.lock);
    int limit = droppable ? hostEventCapacity - keyEventReserve : hostEventCapacity;
    if (queue.count >= limit) return;  // a flood of keys is cut; done notices keep their reserve
    queue.events[(queue.first + queue.count) % hostEventCapacity] = event;
    ++queue.count;
  }
  queue.posted.notify_all();
  currentWake.load()();
}

bool takeHostEvent(HostEvent* event) {
  EventQueue& queue = eventQueue();
  std::lock_guard<std::mutex> guard(queue.lock);
  if (queue.count == 0) return false;
  *event = queue.events[queue.first];
  queue.first = (queue.first + 1) % hostEventCapacity;
  --queue.count;
  return true;
}

bool platformEventsPending() {
  EventQueue& queue = eventQueue();
  std::lock_guard<std::mutex> guard(queue.lock);
  return queue.count > 0;
}

void platformPostKey(int virtualKey, bool down, unsigned modifiers, uint8_t character) {
  HostEvent e{HostEventKind::key, down, character, modifiers, virtualKey, 0};
  postEvent(e, true);
}

void platformPostClose() { postEvent(HostEvent{HostEventKind::close, false, 0, 0, 0, 0}, false); }

void platformPostFocus(bool focused) { postEvent(HostEvent{HostEventKind::focus, focused, 0, 0, 0, 0}, false); }

void platformPostRepaint() { postEvent(HostEvent{HostEventKind::repaint, false, 0, 0, 0, 0}, false); }

void platformPostAudioDone(uintptr_t tag) {
  postEvent(HostEvent{HostEventKind::audioDone, false, 0, 0, 0, tag}, false);
}

void resetHostEventsForTest() {
  EventQueue& queue = eventQueue();
  std::lock_guard<std::mutex> guard(queue.lock);
  queue.first = 0;
  queue.count = 0;
}
