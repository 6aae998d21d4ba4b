/*
 * Reads and writes voice recordings as a fixed 44-byte header followed by raw samples, assembling
 * each header number byte by byte, low byte first, whatever the machine's own byte order. Reading
 * loads the whole file, then checks the header from front to back and stops at the first failed
 * check, whose result can be turned into message text. Writing puts the same constants at the same
 * offsets, so the two sides must be changed together.
 */
#include "tools/voice/voicewav.h"

#include <cstdio>
#include <cstring>

namespace {

uint16_t read16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
// Each byte is widened before its shift, because a top byte of 128 or more shifted by 24 would not
// fit a signed int. Bytes 11, 2B, 00, 00 (hex) give 0x2B11, which is 11025.
uint32_t read32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}
void put16(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
void put32(uint8_t* p, uint32_t v) {
  put16(p, v);
  put16(p + 2, v >> 16);
}

bool readWholeFile(const char* path, std::vector<uint8_t>& bytes) {
  std::FILE* f = std::fopen(path, "rb");
  if (f == nullptr) return false;
  bytes.clear();
  uint8_t chunk[4096];
  size_t got = 0;
  while ((got = std::fread(chunk, 1, sizeof chunk, f)) > 0) bytes.insert(bytes.end(), chunk, chunk + got);
  // fread returns 0 both at the end of the file and on an error; only ferror tells them apart.
  bool ok = std::ferror(f) == 0;
  std::fclose(f);
  return ok;
}

}  // namespace

WavCheck readVoiceWav(const char* path, WavFacts& facts, std::vector<uint8_t>& samples) {
  std::memset(&facts, 0, sizeof facts);
  samples.clear();
  std::vector<uint8_t> bytes;
  if (!readWholeFile(path, bytes)) return wavCannotOpen;
  facts.fileBytes = bytes.size();
  // Every fixed offset read below, up to byte 43, relies on this check.
  if (bytes.size() < wavHeaderBytes) return wavTooShort;
  const uint8_t* h = bytes.data();
  if (std::memcmp(h, "RIFF", 4) != 0 || std::memcmp(h + 8, "WAVE", 4) != 0) return wavNotRiffWave;
  facts.riffBytes = read32(h + 4);
  if (std::memcmp(h + 12, "fmt ", 4) != 0) return wavBadFormatChunk;
  facts.formatBytes = read32(h + 16);
  facts.formatTag = read16(h + 20);
  facts.channels = read16(h + 22);
  facts.rate = static_cast<int32_t>(read32(h + 24));
  facts.byteRate = read32(h + 28);
  facts.blockAlign = read16(h + 32);
  facts.bits = read16(h + 34);
  // Tested only after the fields are stored, so that facts still describe a file refused here. A
  // 16-byte body starting at byte 20 is what puts the data chunk at 36.
  if (facts.formatBytes != 16) return wavBadFormatChunk;
  if (std::memcmp(h + 36, "data", 4) != 0) return wavBadDataChunk;
  facts.dataBytes = read32(h + 40);
  // With 1000 samples the file has 1044 bytes, the data field 1000 and the RIFF field 1036. Extra
  // chunks or a padding byte after the samples therefore fail here.
  if (facts.dataBytes != bytes.size() - wavHeaderBytes || facts.riffBytes != bytes.size() - 8) return wavSizeMismatch;
  if (facts.formatTag != 1 || facts.channels != 1 || facts.bits != 8 || facts.rate != voiceRateHz ||
      facts.byteRate != static_cast<uint32_t>(voiceRateHz) || facts.blockAlign != 1)
    return wavNotVoiceFormat;
  samples.assign(bytes.begin() + wavHeaderBytes, bytes.end());
  return wavOk;
}

const char* wavCheckText(WavCheck check) {
  switch (check) {
    case wavOk: return "ok";
    case wavCannotOpen: return "cannot be read";
    case wavTooShort: return "shorter than a 44-byte header";
    case wavNotRiffWave: return "not a RIFF WAVE file";
    case wavBadFormatChunk: return "first chunk is not a 16-byte fmt chunk";
    case wavBadDataChunk: return "data chunk does not start at byte 36";
    case wavSizeMismatch: return "chunk sizes disagree with the file length";
    case wavNotVoiceFormat: return "not PCM 8-bit mono 11025 Hz";
  }
  return "unknown";
}

bool writeVoiceWav(const char* path, const uint8_t* samples, size_t count) {
  uint8_t h[wavHeaderBytes];
  std::memcpy(h, "RIFF", 4);
  put32(h + 4, static_cast<uint32_t>(count + wavHeaderBytes - 8));
  std::memcpy(h + 8, "WAVEfmt ", 8);
  put32(h + 16, 16);
  put16(h + 20, 1);
  put16(h + 22, 1);
  put32(h + 24, voiceRateHz);
  put32(h + 28, voiceRateHz);
  put16(h + 32, 1);
  put16(h + 34, 8);
  std::memcpy(h + 36, "data", 4);
  put32(h + 40, static_cast<uint32_t>(count));
  std::FILE* f = std::fopen(path, "wb");
  if (f == nullptr) return false;
  bool ok = std::fwrite(h, 1, sizeof h, f) == sizeof h;
  if (ok && count > 0) ok = std::fwrite(samples, 1, count, f) == count;
  // Buffered bytes may reach the disk only at the close, so its failure counts as a failed write.
  if (std::fclose(f) != 0) ok = false;
  return ok;
}
