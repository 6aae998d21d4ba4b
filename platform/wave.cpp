// Wave output on the host's sound device: one device open at a time, blocks played in the order
// written, and exactly one MM_WOM_DONE per written block, in that order, when it was played or when a
// reset returned it. The host's done notices arrive from its own thread through the event queue.
#include "platform/internal.h"

namespace {

constexpr int maxQueuedBlocks = 256;                         // blocks written and not yet returned
constexpr uint32_t lowestRate = 1000, highestRate = 200000;  // samples per second

struct QueuedBlock {
  WAVEHDR* header;
  uintptr_t tag;
  bool finished;  // the host is done with it; its notice waits for those written before it
};

}  // namespace

static struct {
  bool open = false;
  HWAVEOUT handle = 0;
  HWAVEOUT lastHandle = 0x5700;
  HWND callback = 0;
  QueuedBlock blocks[maxQueuedBlocks];  // in the order written
  int first = 0, count = 0;
  uintptr_t lastTag = 0;
} wave;

static QueuedBlock& blockAt(int i) { return wave.blocks[(wave.first + i) % maxQueuedBlocks]; }

// Hands back the oldest block: DONE|PREPARED, and its notice to the callback window.
static void returnOldest() {
  QueuedBlock b = blockAt(0);
  wave.first = (wave.first + 1) % maxQueuedBlocks;
  --wave.count;
  b.header->dwFlags = (b.header->dwFlags & ~WHDR_INQUEUE) | WHDR_DONE;
  if (wave.callback != 0) {
    postQueued(wave.callback, MM_WOM_DONE, wave.handle, reinterpret_cast<LPARAM>(b.header));
  }
}

void waveAudioDone(uintptr_t tag) {
  for (int i = 0; i < wave.count; ++i) {
    if (blockAt(i).tag == tag) {
      blockAt(i).finished = true;
      break;
    }
  }  // a tag not found belongs to a block a reset already returned
  while (wave.count > 0 && blockAt(0).finished) returnOldest();
}

static bool validHandle(HWAVEOUT handle) { return wave.open && handle == wave.handle; }

UINT waveOutOpen(HWAVEOUT* handle, UINT deviceId, const WAVEFORMAT* format, uintptr_t callback, uintptr_t,
                 DWORD flags) {
  if (deviceId != WAVE_MAPPER && deviceId != 0) return MMSYSERR_BADDEVICEID;
  if (format == nullptr) return MMSYSERR_INVALPARAM;
  if (format->wFormatTag != WAVE_FORMAT_PCM) return WAVERR_BADFORMAT;
  const PCMWAVEFORMAT* pcm = reinterpret_cast<const PCMWAVEFORMAT*>(format);
  int bits = pcm->wBitsPerSample, channels = format->nChannels;
  if ((bits != 8 && bits != 16) || channels < 1 || channels > 2 || format->nSamplesPerSec < lowestRate ||
      format->nSamplesPerSec > highestRate || format->nBlockAlign != channels * bits / 8) {
    return WAVERR_BADFORMAT;
  }
  DWORD callbackType = flags & CALLBACK_TYPEMASK;
  if (callbackType != CALLBACK_NULL && callbackType != CALLBACK_WINDOW) return MMSYSERR_INVALFLAG;
  if ((flags & WAVE_FORMAT_QUERY) != 0) return MMSYSERR_NOERROR;
  if (handle == nullptr) return MMSYSERR_INVALPARAM;
  if (wave.open) return MMSYSERR_ALLOCATED;
  if (!host().audioOpen(static_cast<int>(format->nSamplesPerSec), bits, channels)) return MMSYSERR_NODRIVER;
  wave.open = true;
  wave.handle = ++wave.lastHandle;
  wave.callback = callbackType == CALLBACK_WINDOW ? static_cast<HWND>(callback) : 0;
  wave.first = wave.count = 0;
  *handle = wave.handle;
  return MMSYSERR_NOERROR;
}

UINT waveOutPrepareHeader(HWAVEOUT handle, WAVEHDR* header, UINT size) {
  if (!validHandle(handle)) return MMSYSERR_INVALHANDLE;
  if (header == nullptr || size < sizeof(WAVEHDR) || (header->lpData == nullptr && header->dwBufferLength > 0)) {
    return MMSYSERR_INVALPARAM;
  }
  if ((header->dwFlags & WHDR_INQUEUE) != 0) return WAVERR_STILLPLAYING;
  header->dwFlags |= WHDR_PREPARED;
  return MMSYSERR_NOERROR;
}

UINT waveOutWrite(HWAVEOUT handle, WAVEHDR* header, UINT size) {
  noteActivity();
  if (!validHandle(handle)) return MMSYSERR_INVALHANDLE;
  if (header == nullptr || size < sizeof(WAVEHDR)) return MMSYSERR_INVALPARAM;
  if ((header->dwFlags & WHDR_PREPARED) == 0) return WAVERR_UNPREPARED;
  if ((header->dwFlags & WHDR_INQUEUE) != 0) return WAVERR_STILLPLAYING;
  if (wave.count >= maxQueuedBlocks) return MMSYSERR_NOMEM;
  header->dwFlags = (header->dwFlags & ~WHDR_DONE) | WHDR_INQUEUE;
  uintptr_t tag = ++wave.lastTag;
  blockAt(wave.count) = QueuedBlock{header, tag, false};
  ++wave.count;
  host().audioWrite(reinterpret_cast<const uint8_t*>(header->lpData), header->dwBufferLength, tag);
  return MMSYSERR_NOERROR;
}

UINT waveOutUnprepareHeader(HWAVEOUT handle, WAVEHDR* header, UINT size) {
  if (!validHandle(handle)) return MMSYSERR_INVALHANDLE;
  if (header == nullptr || size < sizeof(WAVEHDR)) return MMSYSERR_INVALPARAM;
  if ((header->dwFlags & WHDR_INQUEUE) != 0) return WAVERR_STILLPLAYING;
  header->dwFlags &= ~WHDR_PREPARED;
  return MMSYSERR_NOERROR;
}

UINT waveOutReset(HWAVEOUT handle) {
  if (!validHandle(handle)) return MMSYSERR_INVALHANDLE;
  drainHostEvents();  // notices of blocks already played come first
  host().audioReset();
  while (wave.count > 0) returnOldest();
  return MMSYSERR_NOERROR;
}

UINT waveOutClose(HWAVEOUT handle) {
  if (!validHandle(handle)) return MMSYSERR_INVALHANDLE;
  drainHostEvents();
  if (wave.count > 0) return WAVERR_STILLPLAYING;
  host().audioClose();
  wave.open = false;
  wave.handle = 0;
  wave.callback = 0;
  return MMSYSERR_NOERROR;
}

void resetWaveForTest() {
  if (wave.open) {
    host().audioReset();
    host().audioClose();
  }
  wave.open = false;
  wave.handle = 0;
  wave.callback = 0;
  wave.first = wave.count = 0;
}
