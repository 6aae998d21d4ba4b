// RIFF WAVE files: the chunks are walked just far enough to find the format and the first data chunk,
// and the data is streamed through playSamples in blocks read into one 8 KB work buffer.
//
// What the walk settles for files that stretch the format:
// - Chunks are stepped over by seeking, so a chunk of any declared size is skipped without being read;
//   one that claims more bytes than the file holds ends the walk (the file is not played).
// - A chunk of odd size is followed by the pad byte the RIFF rules ask for, and the walk steps over it.
// - The format chunk must hold at least the 16 bytes the values are taken from; a shorter one makes the
//   file unplayable. Only its first 16 bytes are read; the rest is stepped over.
// - The data is read up to the end of the data chunk and no further, so chunks behind it (lists, tags)
//   are never played as sound. A data chunk that claims more than the file holds plays what is there.
#include <cstdint>
#include <cstring>

#include "common/files.h"
#include "common/programend.h"
#include "common/shorttext.h"
#include "platform/platform.h"
#include "sound/sound.h"

namespace {

constexpr int riffHeaderBytes = 12;
constexpr int chunkHeaderBytes = 8;
constexpr uint32_t formatValuesBytes = 16;  // the part of the format chunk the values come from
constexpr uint32_t smallBlockBytes = 4096;
constexpr uint32_t fullBlockThreshold = 7936;  // fewer left than this: blocks of 4096

struct WavState {
  uint8_t buffer[wavWorkBufferBytes];
};
WavState wav;

struct WavReader {
  HFILE file;
  int64_t size;      // bytes in the file
  int64_t position;  // where the next read starts
};

uint32_t readU32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}
uint16_t readU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// Four-byte tags match without regard to the case of a to z.
bool tagIs(const uint8_t* tag, const char* name) {
  for (int i = 0; i < 4; ++i) {
    uint8_t a = tag[i];
    uint8_t b = static_cast<uint8_t>(name[i]);
    if (a >= 'A' && a <= 'Z') a = static_cast<uint8_t>(a + 32);
    if (b >= 'A' && b <= 'Z') b = static_cast<uint8_t>(b + 32);
    if (a != b) return false;
  }
  return true;
}

// Reads exactly count bytes (count at most the buffer) into the buffer; false on a short read or error.
bool readExactly(WavReader& r, uint32_t count) {
  UINT got = _lread(r.file, wav.buffer, count);
  if (got == static_cast<UINT>(HFILE_ERROR)) return false;
  r.position += got;
  return got == count;
}

// Steps over a chunk body and its pad byte; false when the body runs past the end of the file.
bool skipBody(WavReader& r, uint32_t bodyBytes) {
  int64_t end = r.position + bodyBytes;
  if (end > r.size) return false;
  if ((bodyBytes & 1) != 0 && end < r.size) ++end;  // the pad byte, when the file has it
  if (end > INT32_MAX || _llseek(r.file, static_cast<LONG>(end), 0) != end) return false;
  r.position = end;
  return true;
}

struct WavFormat {
  int32_t rate;
  uint16_t bits;
  uint16_t channels;
};

// The header and the format chunk; false when the file is no playable WAV file.
bool readFormat(WavReader& r, WavFormat& format) {
  if (!readExactly(r, riffHeaderBytes) || !tagIs(wav.buffer, "RIFF")) return false;
  if (!readExactly(r, chunkHeaderBytes) || !tagIs(wav.buffer, "fmt ")) return false;
  uint32_t bodyBytes = readU32(wav.buffer + 4);
  if (bodyBytes < formatValuesBytes || r.position + bodyBytes > r.size) return false;
  if (!readExactly(r, formatValuesBytes)) return false;
  format.channels = readU16(wav.buffer + 2);
  format.rate = static_cast<int32_t>(readU32(wav.buffer + 4));
  format.bits = readU16(wav.buffer + 14);
  return skipBody(r, bodyBytes - formatValuesBytes);  // the rest, and the pad byte of an odd size
}

// Streams the data chunk's body through playSamples; the walk's result.
int16_t streamData(WavReader& r, uint32_t chunkBytes, const WavFormat& format) {
  int16_t result = 0;
  uint32_t remaining = chunkBytes;
  uint32_t previous = chunkBytes;
  while (remaining > 0 && r.position < r.size) {
    result = -1;
    uint32_t blockBytes;
    if (remaining < fullBlockThreshold) {
      blockBytes = smallBlockBytes;
    } else {
      blockBytes = previous > remaining ? remaining : static_cast<uint32_t>(wavWorkBufferBytes);
    }
    previous = blockBytes;
    uint32_t wanted = blockBytes < remaining ? blockBytes : remaining;  // never past the chunk's end
    remaining -= wanted;
    UINT got = _lread(r.file, wav.buffer, wanted);
    if (got == static_cast<UINT>(HFILE_ERROR)) {
      _lclose(r.file);
      fatalRuntimeError(errorDiskRead, "playWavFile");
    }
    r.position += got;
    if (got == 0) return -1;
    result = playSamples(wav.buffer, static_cast<uint16_t>(got), format.rate, format.bits, format.channels);
    if (result != 0) return result;
  }
  return result;
}

// Walks the file to its first data chunk and streams it; -1 when the walk ends before that.
int16_t walkAndPlay(WavReader& r) {
  WavFormat format = {0, 0, 0};
  if (!readFormat(r, format)) return -1;
  for (;;) {
    if (!readExactly(r, chunkHeaderBytes)) return -1;
    uint32_t bodyBytes = readU32(wav.buffer + 4);
    if (tagIs(wav.buffer, "data")) return streamData(r, bodyBytes, format);
    if (!skipBody(r, bodyBytes)) return -1;
  }
}

}  // namespace

int16_t playWavFile(const char* path) {
  // The empty name would be the standard input: no recording is ever played from there.
  if (path == nullptr || path[0] == 0) return -1;
  HFILE file = openFileForReading(shortText(path));
  if (file == HFILE_ERROR) return -1;
  WavReader reader = {file, fileSize(file), 0};
  int16_t result = reader.size < 0 ? static_cast<int16_t>(-1) : walkAndPlay(reader);
  _lclose(file);

  if (!soundSettings().fileNoWait) {
    while (soundIsPlaying()) {
    }
  }
  return result;
}
