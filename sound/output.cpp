// The wave output device and its queue of blocks. Each block is copied into global memory of its own,
// written to the device, and freed when the device's done notice reaches blockDone through the
// console's message handling; the queued count is what "playing" means.
#include <cstdint>
#include <cstring>

#include "console/console.h"
#include "platform/platform.h"
#include "sound/sound.h"

namespace {

constexpr UINT blockMemoryFlags = GMEM_MOVEABLE | GMEM_SHARE;  // 0x2002
// The header record as this platform lays it out (48 bytes with 64-bit pointers, not the 32 of a
// 16-bit build): both its memory and the size the wave calls are told.
constexpr UINT waveHeaderBytes = sizeof(WAVEHDR);
constexpr int openAttempts = 100;           // a busy device is retried this often...
constexpr uint16_t openRetryDelayMs = 100;  // ...this far apart (about 10 s in all)
constexpr int queueFullWaits = 20;          // queueBlock waits for a free slot this often...
constexpr uint16_t queueFullDelayMs = 100;  // ...this long each (about 2 s)

struct BlockSlot {
  HGLOBAL samples;  // 0 while the slot is free
  HGLOBAL header;
  WAVEHDR* lockedHeader;  // the header as the device knows it, to match done notices
};

struct SoundState {
  SoundSettings settings;
  HWAVEOUT device;
  SoundFormat format;
  BlockSlot slots[soundQueueBlocks + 1];  // slots 1..8; slot 0 unused, as slots count from 1
  int lastSlot;
  int16_t queuedCount;
  SoundBlockObserver observer;
};

SoundState sound = {{true, false, false, false}, 0, {0, 0, 0, 0}, {}, 0, 0, nullptr};

bool keyStopsSound() { return sound.settings.stopOnKey && keyPressed(); }

void releaseMemory(HGLOBAL memory) {
  if (memory == 0) return;
  GlobalUnlock(memory);
  GlobalFree(memory);
}

// The free slot a new block takes: the one after the last used, or the next free one after it.
// 0 when every slot still holds a block (a notice that never came back must not make us overwrite it).
int nextFreeSlot() {
  for (int step = 1; step <= soundQueueBlocks; ++step) {
    int slot = (sound.lastSlot + step - 1) % soundQueueBlocks + 1;
    if (sound.slots[slot].samples == 0) return slot;
  }
  return 0;
}

}  // namespace

SoundSettings& soundSettings() { return sound.settings; }
int16_t queuedBlockCount() { return sound.queuedCount; }
SoundFormat currentSoundFormat() { return sound.format; }
HWAVEOUT soundDeviceHandle() { return sound.device; }
void setSoundBlockObserver(SoundBlockObserver observer) { sound.observer = observer; }

void resetSoundDefaults() {
  sound.settings = {true, false, false, false};
  sound.lastSlot = 0;
  sound.device = 0;
  sound.queuedCount = 0;
  sound.format = {0, 0, 0, 0};
}

int16_t playSamples(uint8_t* buffer, uint16_t length, int32_t rate, uint16_t bits, uint16_t channels) {
  if (sound.settings.raiseRate) {
    int64_t raised = static_cast<int64_t>(rate) * 3 / 2;
    // A rate no device can have must not wrap round into one that looks plausible.
    if (raised > INT32_MAX) raised = INT32_MAX;
    if (raised < INT32_MIN) raised = INT32_MIN;
    rate = static_cast<int32_t>(raised);
  }
  UINT opened = selectWaveFormat(-1, rate, bits, channels);
  if (opened != 0) return static_cast<int16_t>(opened);

  uint32_t left = length;
  while (left > 0) {
    while (sound.queuedCount >= soundQueueBlocks) {
      bool key = keyPressed();  // handles the done notices that free a place
      if (key && sound.settings.stopOnKey) {
        stopSound();
        return 0;
      }
      // Sleeps until the next message (a done notice, a key) rather than polling every 10 ms, so that
      // a key stops the sound within a millisecond or two and a freed place is taken at once.
      if (sound.queuedCount >= soundQueueBlocks) WaitMessage();
    }
    if (keyStopsSound()) {
      stopSound();
      return 0;
    }
    uint16_t n = static_cast<uint16_t>(left >= soundBlockBytes ? soundBlockBytes : left);
    uint16_t toQueue = n;
    if (sound.settings.compressPeriods && bits == 8 && channels == 1) toQueue = changeRate(buffer, n);
    queueBlock(buffer, toQueue);  // a block that cannot be queued is simply not heard
    buffer += n;
    left -= n;
  }
  return 0;
}

UINT selectWaveFormat(int16_t device, int32_t rate, uint16_t bits, uint16_t channels) {
  const SoundFormat& f = sound.format;
  bool same = f.device == device && f.rate == rate && f.bits == bits && f.channels == channels;
  if (!same) {
    // Let what is queued in the old format finish; the last poll closes the device.
    while (soundIsPlaying()) {
    }
  }
  sound.format = {device, rate, bits, channels};
  return openWaveOut();
}

UINT openWaveOut() {
  if (sound.device != 0) return 0;
  const SoundFormat& f = sound.format;
  PCMWAVEFORMAT record = {};
  record.wf.wFormatTag = WAVE_FORMAT_PCM;
  record.wf.nChannels = f.channels;
  record.wf.nSamplesPerSec = static_cast<DWORD>(f.rate);
  record.wf.nBlockAlign = static_cast<WORD>((f.bits / 8) * f.channels);
  record.wf.nAvgBytesPerSec = static_cast<DWORD>(f.rate) * record.wf.nBlockAlign;
  record.wBitsPerSample = f.bits;

  installWaveDoneHandler(blockDone);
  UINT result = 0;
  for (int attempt = 0; attempt < openAttempts; ++attempt) {
    result = waveOutOpen(&sound.device, static_cast<UINT>(static_cast<int>(f.device)), &record.wf, consoleWindow(), 0,
                         CALLBACK_WINDOW | WAVE_ALLOWSYNC);
    if (result != MMSYSERR_ALLOCATED) break;
    delayMs(openRetryDelayMs);
  }
  if (result != 0) sound.device = 0;  // a failed open leaves no handle behind
  return result;
}

bool queueBlock(const uint8_t* data, uint16_t length) {
  for (int wait = 0; wait < queueFullWaits && sound.queuedCount >= soundQueueBlocks; ++wait) {
    delayMs(queueFullDelayMs);
  }
  if (sound.queuedCount >= soundQueueBlocks || length == 0 || sound.device == 0) return false;
  int slot = nextFreeSlot();
  if (slot == 0) return false;

  // Every failure below gives back what was taken: the block gets no done notice to do it later.
  HGLOBAL samplesMemory = GlobalAlloc(blockMemoryFlags, length);
  if (samplesMemory == 0) return false;
  void* samples = GlobalLock(samplesMemory);
  if (samples == nullptr) {
    GlobalFree(samplesMemory);
    return false;
  }
  std::memcpy(samples, data, length);

  HGLOBAL headerMemory = GlobalAlloc(blockMemoryFlags, waveHeaderBytes);
  WAVEHDR* header = headerMemory != 0 ? static_cast<WAVEHDR*>(GlobalLock(headerMemory)) : nullptr;
  if (header == nullptr) {
    if (headerMemory != 0) GlobalFree(headerMemory);
    releaseMemory(samplesMemory);
    return false;
  }
  std::memset(header, 0, sizeof(WAVEHDR));
  header->lpData = static_cast<char*>(samples);
  header->dwBufferLength = length;
  header->dwUser = static_cast<uintptr_t>(slot);

  if (waveOutPrepareHeader(sound.device, header, waveHeaderBytes) != 0) {
    releaseMemory(headerMemory);
    releaseMemory(samplesMemory);
    return false;
  }
  sound.slots[slot] = {samplesMemory, headerMemory, header};
  sound.lastSlot = slot;
  // Counted before the write, so that a notice handled at once cannot find the count at 0.
  ++sound.queuedCount;
  if (waveOutWrite(sound.device, header, waveHeaderBytes) != 0) {
    --sound.queuedCount;
    waveOutUnprepareHeader(sound.device, header, waveHeaderBytes);
    sound.slots[slot] = {0, 0, nullptr};
    releaseMemory(headerMemory);
    releaseMemory(samplesMemory);
    return false;
  }
  if (sound.observer != nullptr) sound.observer(data, length, sound.format);
  return true;
}

void blockDone(HWND /*window*/, WPARAM device, LPARAM headerParam) {
  WAVEHDR* header = reinterpret_cast<WAVEHDR*>(headerParam);
  if (header != nullptr) {
    int slot = static_cast<int>(header->dwUser & 0xFF);
    waveOutUnprepareHeader(static_cast<HWAVEOUT>(device), header, waveHeaderBytes);
    // The slot must really hold this header; a stray notice frees nothing it does not own.
    if (slot >= 1 && slot <= soundQueueBlocks && sound.slots[slot].samples != 0 &&
        sound.slots[slot].lockedHeader == header) {
      releaseMemory(sound.slots[slot].samples);
      releaseMemory(sound.slots[slot].header);
      sound.slots[slot] = {0, 0, nullptr};
    }
  }
  if (sound.queuedCount > 0) --sound.queuedCount;
}

bool soundIsPlaying() {
  bool key = keyPressed();
  if ((key && sound.settings.stopOnKey) || sound.queuedCount == 0) stopSound();
  return sound.queuedCount > 0;
}

void stopSound() {
  if (sound.device != 0) {
    if (sound.queuedCount != 0) waveOutReset(sound.device);
    if (waveOutClose(sound.device) == WAVERR_STILLPLAYING) {
      // Blocks the count did not know of: return them too, so the device really closes.
      waveOutReset(sound.device);
      waveOutClose(sound.device);
    }
  }
  sound.device = 0;
}
