// The recording of what the sound device is given (VERBIA_RECORD). Plain POSIX writes, no buffering of
// our own beyond one converted piece: what the device was given is in the file once the call returns.
#include "hosts/audio/record.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace {

constexpr int wavHeaderBytes = 44;
constexpr int mostChannels = 8;
constexpr uint64_t largestDataBytes = 0xffffffffull - wavHeaderBytes;  // a WAV file's sizes are 32-bit
constexpr int pathBytes = 4096;

struct Format {
  int rate = 0, bits = 0, channels = 0;
  int frameBytes() const { return bits / 8 * channels; }
};

struct RecordState {
  std::mutex lock;
  bool triedEnvironment = false;
  int fd = -1;
  char path[pathBytes] = {};
  Format record;  // the file's format: the first sound's
  Format source;  // the format the device is given now
  uint64_t dataBytes = 0;
  bool given = false;  // the device has been given sound since the file was started
  int64_t endUs = 0;   // when what the device was last given ends, played out
  // The rate change: the position of the next frame written, in frames of the source from the first
  // of the next piece (-1 is the last frame of the piece before, kept in previous).
  double position = 0;
  int64_t previous[mostChannels] = {};
  uint8_t out[recordBufferBytes];
  int outBytes = 0;
};

RecordState& state = *new RecordState;  // never destroyed: the device's thread may outlive main

void putLe(uint8_t* at, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}

bool writeAll(int fd, const uint8_t* bytes, size_t count, off_t at) {
  while (count > 0) {
    ssize_t n = at >= 0 ? pwrite(fd, bytes, count, at) : write(fd, bytes, count);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes += n;
    count -= static_cast<size_t>(n);
    if (at >= 0) at += n;
  }
  return true;
}

void failLocked(const char* what) {
  std::fprintf(stderr, "verbia: recording into %s stopped: %s\n", state.path, what);
  close(state.fd);
  state.fd = -1;
}

// failLocked with what the last failed call left in errno.
void failWithErrnoLocked() { failLocked(std::strerror(errno != 0 ? errno : EIO)); }

void header(uint8_t* h, const Format& f, uint64_t dataBytes) {
  std::memcpy(h, "RIFF", 4);
  putLe(h + 4, static_cast<uint32_t>(36 + dataBytes), 4);
  std::memcpy(h + 8, "WAVEfmt ", 8);
  putLe(h + 16, 16, 4);
  putLe(h + 20, 1, 2);  // PCM
  putLe(h + 22, static_cast<uint32_t>(f.channels), 2);
  putLe(h + 24, static_cast<uint32_t>(f.rate), 4);
  putLe(h + 28, static_cast<uint32_t>(f.rate * f.frameBytes()), 4);
  putLe(h + 32, static_cast<uint32_t>(f.frameBytes()), 2);
  putLe(h + 34, static_cast<uint32_t>(f.bits), 2);
  std::memcpy(h + 36, "data", 4);
  putLe(h + 40, static_cast<uint32_t>(dataBytes), 4);
}

// Appends the converted piece and brings the header's sizes up to date.
void flushLocked() {
  if (state.fd < 0 || state.outBytes == 0) return;
  uint64_t count = static_cast<uint64_t>(state.outBytes);
  state.outBytes = 0;
  if (state.dataBytes + count > largestDataBytes) {
    failLocked("a WAV file holds no more than 4 GiB");
    return;
  }
  if (!writeAll(state.fd, state.out, count, -1)) {
    failWithErrnoLocked();
    return;
  }
  state.dataBytes += count;
  uint8_t sizes[4];
  putLe(sizes, static_cast<uint32_t>(36 + state.dataBytes), 4);
  bool ok = writeAll(state.fd, sizes, 4, 4);
  putLe(sizes, static_cast<uint32_t>(state.dataBytes), 4);
  if (!ok || !writeAll(state.fd, sizes, 4, 40)) failWithErrnoLocked();
}

void putFrameLocked(const int64_t* samples) {
  const Format& r = state.record;
  if (state.outBytes + r.frameBytes() > recordBufferBytes) flushLocked();
  uint8_t* at = state.out + state.outBytes;
  for (int c = 0; c < r.channels; ++c) {
    int64_t v = samples[c];  // 32-bit scale
    if (r.bits == 8) {
      *at++ = static_cast<uint8_t>((v >> 24) + 128);
    } else if (r.bits == 16) {
      putLe(at, static_cast<uint32_t>(static_cast<int32_t>(v >> 16)), 2);
      at += 2;
    } else {
      putLe(at, static_cast<uint32_t>(static_cast<int32_t>(v)), 4);
      at += 4;
    }
  }
  state.outBytes += r.frameBytes();
}

// The samples of one source frame, at the 32-bit scale, in the record's channels.
void readFrame(const uint8_t* frame, int64_t* samples) {
  const Format& s = state.source;
  int64_t in[mostChannels];
  for (int c = 0; c < s.channels; ++c) {
    const uint8_t* p = frame + c * (s.bits / 8);
    if (s.bits == 8) {
      in[c] = static_cast<int64_t>(p[0] - 128) * (int64_t{1} << 24);
    } else if (s.bits == 16) {
      in[c] = static_cast<int64_t>(static_cast<int16_t>(p[0] | p[1] << 8)) * (int64_t{1} << 16);
    } else {
      in[c] = static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                                   static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
    }
  }
  const int channels = state.record.channels;
  if (channels == s.channels) {
    for (int c = 0; c < channels; ++c) samples[c] = in[c];
  } else if (channels == 1) {
    int64_t sum = 0;
    for (int c = 0; c < s.channels; ++c) sum += in[c];
    samples[0] = sum / s.channels;
  } else {
    for (int c = 0; c < channels; ++c) samples[c] = in[c % s.channels];
  }
}

void silenceLocked(uint64_t frames) {
  int64_t zero[mostChannels] = {};
  for (uint64_t i = 0; i < frames && state.fd >= 0; ++i) putFrameLocked(zero);
}

}  // namespace

bool recordStart(const char* path) {
  std::lock_guard<std::mutex> guard(state.lock);
  if (state.fd >= 0) close(state.fd);
  state.fd = -1;
  std::snprintf(state.path, sizeof state.path, "%s", path);
  // Opened without waiting, as the program's own files are: a FIFO's open would wait for a reader
  // (and one with a reader would be fed for ever). Only a regular file is emptied and written.
  int fd = open(path, O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0644);
  const char* refused = nullptr;
  if (fd < 0) {
    refused = errno == ENXIO ? "not a regular file" : std::strerror(errno);  // ENXIO: a FIFO, no reader
  } else {
    struct stat info;
    int flags;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
      refused = "not a regular file";
    } else if ((flags = fcntl(fd, F_GETFL)) < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0 ||
               ftruncate(fd, 0) != 0) {
      refused = std::strerror(errno);
    }
    if (refused != nullptr) close(fd);
  }
  if (refused != nullptr) {
    std::fprintf(stderr, "verbia: cannot record into %s: %s\n", path, refused);
    return false;
  }
  state.fd = fd;
  state.record = Format{};
  state.source = Format{};
  state.dataBytes = 0;
  state.given = false;
  state.outBytes = 0;
  // A whole file from the start, of no sound in the program's own format, until the first sound
  // names the format.
  uint8_t h[wavHeaderBytes];
  header(h, Format{11025, 8, 1}, 0);
  if (!writeAll(state.fd, h, sizeof h, -1)) {
    failWithErrnoLocked();
    return false;
  }
  return true;
}

void recordFromEnvironment() {
  {
    std::lock_guard<std::mutex> guard(state.lock);
    if (state.triedEnvironment) return;
    state.triedEnvironment = true;
  }
  const char* path = std::getenv("VERBIA_RECORD");
  if (path != nullptr && path[0] != 0) recordStart(path);
}

void recordSoundStarts(int rate, int bits, int channels, int64_t nowUs) {
  std::lock_guard<std::mutex> guard(state.lock);
  if (state.fd < 0 || rate <= 0 || channels < 1 || channels > mostChannels || (bits != 8 && bits != 16 && bits != 32)) {
    return;
  }
  const Format f{rate, bits, channels};
  if (state.record.rate == 0) {
    // The first sound chooses the file's format.
    state.record = f;
    uint8_t h[wavHeaderBytes];
    header(h, f, 0);
    if (!writeAll(state.fd, h, sizeof h, 0)) {
      failWithErrnoLocked();
      return;
    }
  }
  if (state.given && nowUs > state.endUs) {
    silenceLocked(static_cast<uint64_t>((nowUs - state.endUs) * state.record.rate / 1000000));
    flushLocked();
  }
  if (f.rate != state.source.rate || f.bits != state.source.bits || f.channels != state.source.channels) {
    state.source = f;
    state.position = 0;
  }
}

void recordDeviceGiven(const uint8_t* bytes, uint32_t count, int64_t nowUs) {
  std::lock_guard<std::mutex> guard(state.lock);
  if (state.fd < 0 || state.source.rate == 0 || count == 0) return;
  const Format& s = state.source;
  const uint32_t frames = count / static_cast<uint32_t>(s.frameBytes());
  state.given = true;
  state.endUs = nowUs + static_cast<int64_t>(frames) * 1000000 / s.rate;
  if (s.rate == state.record.rate && s.bits == state.record.bits && s.channels == state.record.channels) {
    for (uint32_t done = 0; done < frames * s.frameBytes() && state.fd >= 0;) {
      uint32_t n = frames * s.frameBytes() - done;
      uint32_t room = static_cast<uint32_t>(recordBufferBytes - state.outBytes);
      if (n > room) n = room;
      std::memcpy(state.out + state.outBytes, bytes + done, n);
      state.outBytes += static_cast<int>(n);
      done += n;
      if (state.outBytes == recordBufferBytes) flushLocked();
    }
    flushLocked();
    return;
  }
  const int channels = state.record.channels;
  int64_t current[mostChannels], next[mostChannels], mixed[mostChannels];
  if (s.rate == state.record.rate) {
    for (uint32_t i = 0; i < frames && state.fd >= 0; ++i) {
      readFrame(bytes + i * s.frameBytes(), current);
      putFrameLocked(current);
    }
    flushLocked();
    return;
  }
  // Another rate: each frame written lies between two frames given, and is weighed between them.
  const double step = static_cast<double>(s.rate) / state.record.rate;
  int loaded = -2;  // the source frame held in current
  while (state.fd >= 0) {
    const double whole = std::floor(state.position);
    const int i = static_cast<int>(whole);
    if (i + 1 >= static_cast<int>(frames)) break;
    if (loaded != i) {
      if (i < 0) {
        std::memcpy(current, state.previous, sizeof current);
      } else {
        readFrame(bytes + static_cast<uint32_t>(i) * s.frameBytes(), current);
      }
      readFrame(bytes + static_cast<uint32_t>(i + 1) * s.frameBytes(), next);
      loaded = i;
    }
    const double weight = state.position - whole;
    for (int c = 0; c < channels; ++c) {
      mixed[c] = current[c] + static_cast<int64_t>(std::llround(static_cast<double>(next[c] - current[c]) * weight));
    }
    putFrameLocked(mixed);
    state.position += step;
  }
  state.position -= frames;
  if (frames > 0) readFrame(bytes + (frames - 1) * s.frameBytes(), state.previous);
  flushLocked();
}

void recordStop() {
  std::lock_guard<std::mutex> guard(state.lock);
  if (state.fd < 0) return;
  flushLocked();
  if (state.fd >= 0) close(state.fd);
  state.fd = -1;
}

bool recordActive() {
  std::lock_guard<std::mutex> guard(state.lock);
  return state.fd >= 0;
}
