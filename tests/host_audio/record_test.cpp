// The recording of what the device is given (VERBIA_RECORD), fed as the device's callback feeds it, on
// a clock of our own: the file is a whole WAV file after every piece, the gaps between sounds become
// silence of their length, and sound in another format is converted to the first sound's.
#include "hosts/audio/record.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/support.h"

namespace {

struct Wav {
  int rate = 0, bits = 0, channels = 0;
  std::vector<uint8_t> data;
};

uint32_t le(const std::vector<uint8_t>& b, size_t at, int n) {
  uint32_t v = 0;
  for (int i = n - 1; i >= 0; --i) v = v << 8 | b[at + static_cast<size_t>(i)];
  return v;
}

// Reads the file as a player would: its header must describe exactly the bytes that follow it.
Wav readWav(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  Wav w;
  EXPECT_GE(b.size(), 44u);
  if (b.size() < 44) return w;
  EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "RIFF");
  EXPECT_EQ(le(b, 4, 4), b.size() - 8) << "RIFF size";
  EXPECT_EQ(std::string(b.begin() + 8, b.begin() + 16), "WAVEfmt ");
  EXPECT_EQ(le(b, 20, 2), 1u);
  w.channels = static_cast<int>(le(b, 22, 2));
  w.rate = static_cast<int>(le(b, 24, 4));
  w.bits = static_cast<int>(le(b, 34, 2));
  EXPECT_EQ(le(b, 28, 4), static_cast<uint32_t>(w.rate * w.channels * w.bits / 8));
  EXPECT_EQ(std::string(b.begin() + 36, b.begin() + 40), "data");
  EXPECT_EQ(le(b, 40, 4), b.size() - 44) << "data size";
  w.data.assign(b.begin() + 44, b.end());
  return w;
}

std::vector<uint8_t> ramp(size_t n, uint8_t from) {
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(from + i);
  return v;
}

class Record : public testing::Test {
 protected:
  void TearDown() override { recordStop(); }
  std::string path = testDriveC() + "/record.wav";
};

TEST_F(Record, SoundsAndTheSilenceBetweenThemLandInOneWholeFile) {
  ASSERT_TRUE(recordStart(path.c_str()));
  EXPECT_EQ(readWav(path).data.size(), 0u) << "a whole file before any sound";
  // The first sound: 11025 Hz, 8-bit mono, given in two pieces of 100 frames (9 ms each).
  const int64_t t0 = 5'000'000;
  recordSoundStarts(11025, 8, 1, t0);
  std::vector<uint8_t> first = ramp(200, 10);
  recordDeviceGiven(first.data(), 100, t0);
  recordDeviceGiven(first.data() + 100, 100, t0 + 9'000);
  Wav half = readWav(path);
  EXPECT_EQ(half.data, first) << "what was given is in the file at once, the sizes with it";
  // The device closes; half a second after the last piece has played out, the next sound starts.
  const int64_t playedOut = t0 + 9'000 + 100 * 1'000'000 / 11025;
  recordSoundStarts(11025, 8, 1, playedOut + 500'000);
  std::vector<uint8_t> second = ramp(50, 100);
  recordDeviceGiven(second.data(), 50, playedOut + 500'000);
  // A sound that starts before the last has played out adds no silence.
  recordSoundStarts(11025, 8, 1, playedOut + 500'000);
  recordDeviceGiven(second.data(), 50, playedOut + 500'000);
  recordStop();

  Wav w = readWav(path);
  EXPECT_EQ(w.rate, 11025);
  EXPECT_EQ(w.bits, 8);
  EXPECT_EQ(w.channels, 1);
  std::vector<uint8_t> expected = first;
  expected.insert(expected.end(), 11025 / 2, 128);
  expected.insert(expected.end(), second.begin(), second.end());
  expected.insert(expected.end(), second.begin(), second.end());
  EXPECT_EQ(w.data, expected);
}

TEST_F(Record, LaterSoundsInOtherFormatsAreConvertedToTheFirstSounds) {
  ASSERT_TRUE(recordStart(path.c_str()));
  // The first sound chooses the format: 16-bit stereo at 11025 Hz.
  recordSoundStarts(11025, 16, 2, 0);
  const uint8_t stereo[] = {0x34, 0x12, 0xcc, 0xed};  // left 0x1234, right -0x1234
  recordDeviceGiven(stereo, sizeof stereo, 0);
  // 8-bit mono at the same rate: each sample exactly, on both channels.
  recordSoundStarts(11025, 8, 1, 0);
  const uint8_t mono[] = {128, 255, 0};
  recordDeviceGiven(mono, sizeof mono, 0);
  // 8-bit mono at twice the rate, in pieces of odd lengths: every second frame, none lost or doubled
  // at the seams (the rate change runs on across pieces).
  recordSoundStarts(22050, 8, 1, 0);
  std::vector<uint8_t> fast = ramp(101, 0);
  for (uint8_t& b : fast) b = static_cast<uint8_t>(b * 2);
  recordDeviceGiven(fast.data(), 33, 0);
  recordDeviceGiven(fast.data() + 33, 68, 0);
  recordStop();

  Wav w = readWav(path);
  ASSERT_EQ(w.bits, 16);
  ASSERT_EQ(w.channels, 2);
  auto sample = [&](size_t frame, int channel) {
    return static_cast<int16_t>(le(w.data, frame * 4 + static_cast<size_t>(channel) * 2, 2));
  };
  ASSERT_GE(w.data.size(), 4u * 4);
  EXPECT_EQ(sample(0, 0), 0x1234);
  EXPECT_EQ(sample(0, 1), -0x1234);
  const int16_t widened[] = {0, 127 * 256, -128 * 256};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(sample(static_cast<size_t>(1 + i), 0), widened[i]);
    EXPECT_EQ(sample(static_cast<size_t>(1 + i), 1), widened[i]);
  }
  // 101 frames at 22050 Hz last as long as 50 to 51 frames at 11025 Hz, each taken from a frame given.
  const size_t converted = w.data.size() / 4 - 4;
  EXPECT_GE(converted, 50u);
  EXPECT_LE(converted, 51u);
  for (size_t k = 0; k < converted; ++k) {
    int expected = (fast[2 * k] - 128) * 256;
    EXPECT_EQ(sample(4 + k, 0), expected) << "frame " << k;
    EXPECT_EQ(sample(4 + k, 1), expected) << "frame " << k;
  }
}

// A name that cannot be made, and a FIFO (with a reader, which would be fed; without one, whose open
// would wait for ever): each is said at once and nothing is recorded.
TEST_F(Record, AFileThatCannotBeMadeIsSaidAndNothingIsRecorded) {
  const std::string fifo = testDriveC() + "/heard.fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  const struct {
    std::string path;
    const char* why;
  } cases[] = {{testDriveC() + "/no/such/folder/x.wav", "No such file"},
               {fifo, "not a regular file"},
               {"", "not a regular file"}};  // the same FIFO, its reader gone
  for (const auto& c : cases) {
    if (c.path.empty()) close(reader);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(recordStart((c.path.empty() ? fifo : c.path).c_str()));
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("cannot record into"), std::string::npos) << said;
    EXPECT_NE(said.find(c.why), std::string::npos) << said;
    EXPECT_FALSE(recordActive());
  }
  const uint8_t bytes[] = {1, 2, 3};
  recordSoundStarts(11025, 8, 1, 0);
  recordDeviceGiven(bytes, 3, 0);  // nothing to do, nothing breaks
  unlink(fifo.c_str());
}

}  // namespace
