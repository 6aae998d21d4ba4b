// SDL2 audio in callback mode over a queue of blocks of our own. SDL's push queue cannot tell when a
// given block has been played, and its conversion streams lose the last few hundred frames when
// flushed, so the device is opened in each block's own format (allowed_changes 0: SDL converts inside
// and our byte counts stay ours) and the callback hands over whole blocks in order.
//
// Closing an SDL device waits for its thread to finish a buffer (about 46 ms measured with the dummy
// driver), and the sound output closes and reopens the device after every sound and, while a key
// waits, for every block of a file. So a close only pauses the device and parks it; an open in the
// same format takes it back at once, and a parked device is really closed after parkedCloseMs, on a
// different format, or at shutdown (the disk driver's device is closed at once).
//
// Locking: queueLock guards the queue and is the only lock the callback takes; the done notices are
// posted while it is held, so they leave in the order the blocks were written even when a reset races
// with the callback. deviceLock guards the device's life (open, park, close) and is never held by the
// callback, so closing a device (which waits for the callback) cannot deadlock.
#include "hosts/audio/audio.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>

#include "hosts/audio/record.h"
#include "hosts/audio/sdlapi.h"
#include "platform/host.h"

namespace {

constexpr int lowestRate = 1000;     // samples per second a device is opened at, at least...
constexpr int highestRate = 384000;  // ...and at most
constexpr int mostChannels = 8;
constexpr int deviceBufferMs = 25;   // what one callback hands over, at most: still heard after a reset
constexpr int parkedCloseMs = 1000;  // a paused device is given back to the system after this long
constexpr int driverNameBytes = 32;

using Clock = std::chrono::steady_clock;

struct PendingBlock {
  const uint8_t* data;
  uint32_t bytes;   // whole frames only
  uint32_t offset;  // bytes already handed to the device
  uintptr_t tag;
};

struct AudioFormatKey {
  int rate, bits, channels;
};

struct AudioState {
  std::mutex queueLock;  // queue, head, count, accepting
  PendingBlock queue[audioQueueCapacity];
  int head = 0;
  int count = 0;
  bool accepting = false;  // an open (not parked) device takes blocks
  uint8_t silence = 128;
  int frameBytes = 1;

  std::mutex deviceLock;  // everything below
  std::condition_variable parkedChanged;
  SDL_AudioDeviceID device = 0;
  AudioFormatKey format = {0, 0, 0};
  bool parked = false;
  Clock::time_point parkedSince;
  bool subsystemUp = false;
  bool reaperRunning = false;
  bool stopping = false;
  std::thread reaper;
  char driver[driverNameBytes] = {};
};

// Never destroyed: SDL's thread or the reaper may still run while the process ends.
AudioState& audio = *new AudioState;

// Posts the notices of every pending block, oldest first, and empties the queue. queueLock held.
void dropPendingLocked() {
  while (audio.count > 0) {
    platformPostAudioDone(audio.queue[audio.head].tag);
    audio.head = (audio.head + 1) % audioQueueCapacity;
    --audio.count;
  }
  audio.head = 0;
}

int64_t steadyMicroseconds() {
  return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now().time_since_epoch()).count();
}

void SDLCALL fillDevice(void* /*user*/, Uint8* stream, int len) {
  std::lock_guard<std::mutex> guard(audio.queueLock);
  Uint8* const given = stream;
  const int givenBytes = len;
  while (len > 0 && audio.count > 0) {
    PendingBlock& block = audio.queue[audio.head];
    uint32_t left = block.bytes - block.offset;
    uint32_t n = left < static_cast<uint32_t>(len) ? left : static_cast<uint32_t>(len);
    std::memcpy(stream, block.data + block.offset, n);
    stream += n;
    len -= static_cast<int>(n);
    block.offset += n;
    if (block.offset == block.bytes) {
      platformPostAudioDone(block.tag);
      audio.head = (audio.head + 1) % audioQueueCapacity;
      --audio.count;
    }
  }
  if (len > 0) std::memset(stream, audio.silence, static_cast<size_t>(len));
  recordDeviceGiven(given, static_cast<uint32_t>(givenBytes), steadyMicroseconds());
}

SDL_AudioFormat sdlFormat(int bits) {
  switch (bits) {
    case 8: return AUDIO_U8;
    case 16: return AUDIO_S16LSB;
    case 32: return AUDIO_S32LSB;
    default: return 0;
  }
}

// The largest power of two of frames that lasts no longer than the device buffer we want.
Uint16 bufferFrames(int rate) {
  int wanted = rate * deviceBufferMs / 1000;
  int frames = 128;
  while (frames * 2 <= wanted && frames < 8192) frames *= 2;
  return static_cast<Uint16>(frames);
}

// Sound libraries report a missing card on the standard error, over the terminal the user reads (and
// the screen reader speaks): while a device is looked for, that chatter goes nowhere. Redirected
// standard error (a log) keeps it.
struct QuietStderr {
  int saved = -1;
  QuietStderr() {
    if (isatty(2) == 0) return;
    std::fflush(stderr);
    int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null < 0) return;
    saved = dup(2);
    if (saved >= 0) dup2(null, 2);
    close(null);
  }
  ~QuietStderr() {
    if (saved < 0) return;
    std::fflush(stderr);
    dup2(saved, 2);
    close(saved);
  }
};

// Really closes the device (parked or not). deviceLock held; the callback may still be running.
void closeDeviceLocked() {
  if (audio.device != 0) {
    {
      std::lock_guard<std::mutex> guard(audio.queueLock);
      audio.accepting = false;
    }
    sdl.SDL_CloseAudioDevice(audio.device);  // waits for the callback, which takes only queueLock
    audio.device = 0;
  }
  audio.parked = false;
  std::lock_guard<std::mutex> guard(audio.queueLock);
  dropPendingLocked();
}

// Gives a parked device back to the system once it has been idle for a while.
void reaperLoop() {
  std::unique_lock<std::mutex> guard(audio.deviceLock);
  while (!audio.stopping) {
    if (audio.parked && Clock::now() - audio.parkedSince >= std::chrono::milliseconds(parkedCloseMs)) {
      closeDeviceLocked();
    }
    if (audio.parked) {
      audio.parkedChanged.wait_until(guard, audio.parkedSince + std::chrono::milliseconds(parkedCloseMs));
    } else {
      audio.parkedChanged.wait(guard);
    }
  }
}

bool sameFormat(const AudioFormatKey& a, int rate, int bits, int channels) {
  return a.rate == rate && a.bits == bits && a.channels == channels;
}

}  // namespace

bool hostAudioOpen(int rate, int bits, int channels) {
  std::lock_guard<std::mutex> guard(audio.deviceLock);
  recordFromEnvironment();
  if (audio.device != 0 && audio.parked && sameFormat(audio.format, rate, bits, channels)) {
    {
      std::lock_guard<std::mutex> q(audio.queueLock);
      audio.accepting = true;
    }
    audio.parked = false;
    recordSoundStarts(rate, bits, channels, steadyMicroseconds());
    sdl.SDL_PauseAudioDevice(audio.device, 0);
    return true;
  }
  closeDeviceLocked();
  SDL_AudioFormat format = sdlFormat(bits);
  if (format == 0 || channels < 1 || channels > mostChannels || rate < lowestRate || rate > highestRate) {
    return false;
  }
  // SDL is loaded on the first open: a program that never plays a sound never loads it. Without the
  // library there is no device, as without a card.
  if (!sdlLoad()) return false;
  QuietStderr quiet;
  if (!audio.subsystemUp) {
    sdl.SDL_SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, "verbia");
    if (sdl.SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    audio.subsystemUp = true;
  }
  SDL_AudioSpec want{};
  want.freq = rate;
  want.format = format;
  want.channels = static_cast<Uint8>(channels);
  want.samples = bufferFrames(rate);
  want.callback = fillDevice;
  SDL_AudioSpec have{};
  SDL_AudioDeviceID device = sdl.SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (device == 0) return false;
  audio.device = device;
  audio.format = {rate, bits, channels};
  {
    std::lock_guard<std::mutex> q(audio.queueLock);
    audio.frameBytes = (bits / 8) * channels;
    audio.silence = have.silence;
    audio.head = 0;
    audio.count = 0;
    audio.accepting = true;
  }
  const char* name = sdl.SDL_GetCurrentAudioDriver();
  std::snprintf(audio.driver, sizeof audio.driver, "%s", name != nullptr ? name : "");
  if (!audio.reaperRunning) {
    audio.reaperRunning = true;
    audio.reaper = std::thread(reaperLoop);
  }
  recordSoundStarts(rate, bits, channels, steadyMicroseconds());
  sdl.SDL_PauseAudioDevice(device, 0);
  return true;
}

void hostAudioWrite(const uint8_t* data, uint32_t bytes, uintptr_t tag) {
  std::lock_guard<std::mutex> guard(audio.queueLock);
  if (!audio.accepting || audio.count == audioQueueCapacity) {
    platformPostAudioDone(tag);  // nothing to hear, but the block still comes back
    return;
  }
  // A trailing part of a frame cannot be played; handing it on would shift every later block. An
  // empty block waits its turn too, so that the notices keep the order of the writes.
  uint32_t whole = bytes - bytes % static_cast<uint32_t>(audio.frameBytes);
  int tail = (audio.head + audio.count) % audioQueueCapacity;
  audio.queue[tail] = {data, whole, 0, tag};
  ++audio.count;
}

void hostAudioReset() {
  std::lock_guard<std::mutex> guard(audio.queueLock);
  dropPendingLocked();
}

void hostAudioClose() {
  std::lock_guard<std::mutex> guard(audio.deviceLock);
  {
    std::lock_guard<std::mutex> q(audio.queueLock);
    audio.accepting = false;
    dropPendingLocked();
  }
  if (audio.device == 0 || audio.parked) return;
  // The disk driver writes silence as fast as it can while a device is open without delay: nothing to
  // gain by keeping it.
  if (std::strcmp(audio.driver, "disk") == 0) {
    closeDeviceLocked();
    return;
  }
  sdl.SDL_PauseAudioDevice(audio.device, 1);
  audio.parked = true;
  audio.parkedSince = Clock::now();
  audio.parkedChanged.notify_all();
}

void hostAudioShutdown() {
  {
    std::lock_guard<std::mutex> guard(audio.deviceLock);
    audio.stopping = true;
    audio.parkedChanged.notify_all();
  }
  if (audio.reaper.joinable()) audio.reaper.join();
  std::lock_guard<std::mutex> guard(audio.deviceLock);
  closeDeviceLocked();
  audio.reaperRunning = false;
  audio.stopping = false;
  if (audio.subsystemUp) {
    sdl.SDL_QuitSubSystem(SDL_INIT_AUDIO);
    audio.subsystemUp = false;
  }
  recordStop();
}

bool hostAudioDeviceHeld() {
  std::lock_guard<std::mutex> guard(audio.deviceLock);
  return audio.device != 0;
}
