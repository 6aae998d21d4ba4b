// What the sound output's tests share: a fixture that gives each test a quiet device and the blocks the
// device accepted, keys pressed as the host presses them, the host's clock, and WAV files made to
// measure.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "console/console.h"
#include "platform/host.h"
#include "platform/platform.h"
#include "sound/sound.h"

struct HeardBlock {
  std::vector<uint8_t> bytes;
  SoundFormat format;
  int16_t queuedAfter;  // the queued count right after the block was written
};

inline std::vector<HeardBlock>& heardBlocks() {
  static std::vector<HeardBlock> blocks;
  return blocks;
}

inline void recordBlock(const uint8_t* data, uint16_t length, const SoundFormat& format) {
  heardBlocks().push_back({std::vector<uint8_t>(data, data + length), format, queuedBlockCount()});
}

inline uint64_t nowMs() { return platformHost()->nowMs(); }

inline void drainSound() {
  while (soundIsPlaying()) {
  }
}

inline void clearKeys() {
  while (keyPressed()) readKey();
}

// A key typed the way a host delivers it; the console has it in its buffer afterwards.
inline void pressKey(char c = 'a') {
  int virtualKey = c >= 'a' && c <= 'z' ? c - 32 : c;
  platformPostKey(virtualKey, true, 0, static_cast<uint8_t>(c));
  platformPostKey(virtualKey, false, 0, 0);
  keyPressed();
}

inline std::vector<uint16_t> heardLengths() {
  std::vector<uint16_t> lengths;
  for (const HeardBlock& b : heardBlocks()) lengths.push_back(static_cast<uint16_t>(b.bytes.size()));
  return lengths;
}

inline std::vector<uint8_t> heardBytes() {
  std::vector<uint8_t> all;
  for (const HeardBlock& b : heardBlocks()) all.insert(all.end(), b.bytes.begin(), b.bytes.end());
  return all;
}

class SoundTest : public testing::Test {
 protected:
  void SetUp() override {
    initConsole();
    createConsoleWindow();
    clearKeys();
    stopSound();
    drainSound();
    resetSoundDefaults();
    heardBlocks().clear();
    setSoundBlockObserver(recordBlock);
  }
  void TearDown() override {
    setSoundBlockObserver(nullptr);
    stopSound();
    drainSound();
    clearKeys();
  }
};

// ---- WAV files -----------------------------------------------------------------------------------

inline void putLe(std::vector<uint8_t>& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

inline void appendChunk(std::vector<uint8_t>& file, const char* tag, const std::vector<uint8_t>& body,
                        bool pad = true) {
  file.insert(file.end(), tag, tag + 4);
  putLe(file, static_cast<uint32_t>(body.size()), 4);
  file.insert(file.end(), body.begin(), body.end());
  if (pad && body.size() % 2 == 1) file.push_back(0);
}

inline std::vector<uint8_t> formatBody(uint32_t rate, uint16_t bits, uint16_t channels, size_t size = 16) {
  std::vector<uint8_t> body;
  uint16_t align = static_cast<uint16_t>(bits / 8 * channels);
  putLe(body, 1, 2);
  putLe(body, channels, 2);
  putLe(body, rate, 4);
  putLe(body, rate * align, 4);
  putLe(body, align, 2);
  putLe(body, bits, 2);
  body.resize(size, 0);
  return body;
}

inline std::vector<uint8_t> riffHeader(const char* riff = "RIFF", const char* form = "WAVE") {
  std::vector<uint8_t> file(riff, riff + 4);
  putLe(file, 0, 4);  // never looked at
  file.insert(file.end(), form, form + 4);
  return file;
}

// Distinct bytes, so that order and position show in what is heard.
inline std::vector<uint8_t> countingBytes(size_t n, uint32_t seed = 1) {
  std::vector<uint8_t> bytes(n);
  for (size_t i = 0; i < n; ++i) {
    seed = seed * 134775813u + 1u;
    bytes[i] = static_cast<uint8_t>(seed >> 24);
  }
  return bytes;
}

// The usual recording: 8-bit mono at 11025 samples per second, the data chunk last.
inline std::vector<uint8_t> simpleWav(const std::vector<uint8_t>& data, uint32_t rate = 11025, uint16_t bits = 8,
                                      uint16_t channels = 1) {
  std::vector<uint8_t> file = riffHeader();
  appendChunk(file, "fmt ", formatBody(rate, bits, channels));
  appendChunk(file, "data", data);
  return file;
}

// Writes the bytes as a file of drive C: and returns its name for playWavFile.
inline std::string writeDosFile(const char* name, const std::vector<uint8_t>& bytes) {
  std::string path = std::string("C:\\") + name;
  HFILE f = _lcreat(path.c_str(), 0);
  EXPECT_NE(f, HFILE_ERROR) << path;
  if (f == HFILE_ERROR) return path;
  if (!bytes.empty()) {
    EXPECT_EQ(_lwrite(f, bytes.data(), static_cast<UINT>(bytes.size())), bytes.size());
  }
  _lclose(f);
  return path;
}
