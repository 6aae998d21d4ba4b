// Plain PCM WAV files as the program's recordings use them: 8-bit unsigned mono at 11025 samples per
// second behind exactly 44 bytes of header, since the synthesiser and the number speaker skip exactly
// 44 bytes and take everything after them as samples.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

constexpr int32_t voiceRateHz = 11025;
constexpr size_t wavHeaderBytes = 44;
constexpr uint8_t silenceSample = 128;
// Files of the letters folder are read whole into the number speaker's 30000-byte word buffer.
constexpr size_t largestLettersDataBytes = 30000;

// What the header says, as far as it was read.
struct WavFacts {
  size_t fileBytes;
  uint32_t riffBytes;    // size field of the RIFF chunk
  uint32_t formatBytes;  // size of the fmt chunk body
  uint16_t formatTag;    // 1 is PCM
  uint16_t channels;
  int32_t rate;
  uint32_t byteRate;
  uint16_t blockAlign;
  uint16_t bits;
  uint32_t dataBytes;
};

enum WavCheck : uint8_t {
  wavOk,
  wavCannotOpen,
  wavTooShort,        // shorter than the 44-byte header
  wavNotRiffWave,     // no "RIFF" ... "WAVE" at the start
  wavBadFormatChunk,  // "fmt " is not the first chunk or its body is not 16 bytes
  wavBadDataChunk,    // "data" does not follow right after the fmt chunk
  wavSizeMismatch,    // RIFF or data size disagree with the file's length
  wavNotVoiceFormat,  // not PCM, 8-bit, mono, 11025 (or inconsistent byte rate and block align)
};

// Reads the whole file and checks it is exactly a 44-byte header of our format followed by the data;
// facts are filled as far as the header was read, samples hold the data bytes when the result is wavOk.
WavCheck readVoiceWav(const char* path, WavFacts& facts, std::vector<uint8_t>& samples);
// A short English description of a check result, for messages.
const char* wavCheckText(WavCheck check);
// Writes the samples behind a 44-byte PCM header (8-bit, mono, 11025); false when not all was written.
bool writeVoiceWav(const char* path, const uint8_t* samples, size_t count);
