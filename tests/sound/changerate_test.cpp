// The period-dropping speed-up, by its properties: on voiced sound it keeps every other pitch period
// whole and comes out a little over half as long; on anything else it stays inside the block.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "sound/sound.h"

namespace {

struct Voiced {
  std::vector<uint8_t> samples;
  std::vector<int> peaks;  // position of every period's peak, in order
};

// Voiced sound: each period starts with its peak and decays towards silence; the pitch glides through
// periods of 80 to 130 samples and the loudness rises and falls like syllables.
Voiced voicedSound(int length, int firstPeak) {
  Voiced v;
  v.samples.assign(static_cast<size_t>(length), 128);
  int period = 80;
  int step = 7;
  for (int start = firstPeak; start < length; start += period) {
    v.peaks.push_back(start);
    int amplitude = 60 + (static_cast<int>(v.peaks.size()) * 13) % 60;  // 60..119
    for (int i = 0; i < period && start + i < length; ++i) {
      int value = 128 + amplitude * (period - i) / period - (i % 9);  // the peak is the period's largest
      v.samples[static_cast<size_t>(start + i)] = static_cast<uint8_t>(value);
    }
    period += step;
    if (period > 130 || period < 80) {
      step = -step;
      period += 2 * step;
    }
  }
  return v;
}

TEST(ChangeRate, VoicedSoundKeepsEveryOtherPeriodWhole) {
  for (int length : {1000, 4096, 8192, 8191}) {
    SCOPED_TRACE(length);
    // The first peak sits inside 200..330, where the first mark is looked for.
    Voiced v = voicedSound(length, 250);
    std::vector<uint8_t> block = v.samples;
    int newLength = changeRate(block.data(), static_cast<uint16_t>(length));

    // Before the first mark nothing moves; then come whole periods, peak to peak, every other one.
    std::vector<uint8_t> expected(v.samples.begin(), v.samples.begin() + 250);
    size_t k = 0;
    while (k + 2 < v.peaks.size() && v.peaks[k] < length - 260) {
      int a = v.peaks[k + 1];
      int b = v.peaks[k + 2];
      expected.insert(expected.end(), v.samples.begin() + a, v.samples.begin() + b + 1);
      k += 2;
    }
    ASSERT_GE(newLength, static_cast<int>(expected.size()));
    std::vector<uint8_t> got(block.begin(), block.begin() + static_cast<long>(expected.size()));
    EXPECT_EQ(got, expected);
    // A little over half: a period and a sample kept for every two, plus the untouched start.
    if (length >= 4096) {
      EXPECT_GT(newLength, length / 2);
      EXPECT_LT(newLength, length * 6 / 10);
    }
  }
}

TEST(ChangeRate, TailRunsOnUntilNearSilence) {
  Voiced v = voicedSound(4096, 250);
  std::vector<uint8_t> block = v.samples;
  int newLength = changeRate(block.data(), 4096);
  // The block ends where the sound has come back to within 20 of silence (or at the input's end).
  ASSERT_LT(newLength, 4096);
  uint8_t last = block[static_cast<size_t>(newLength)];
  EXPECT_TRUE(last >= 108 && last <= 148) << int(last);
}

uint8_t noiseByte(uint32_t& seed) {
  seed = seed * 134775813u + 1u;
  return static_cast<uint8_t>(seed >> 24);
}

TEST(ChangeRate, ShortBlocksAreLeftAlone) {
  for (int length : {0, 1, 500, 999}) {
    std::vector<uint8_t> block(1000, 77);
    EXPECT_EQ(changeRate(block.data(), static_cast<uint16_t>(length)), length);
    EXPECT_EQ(block, std::vector<uint8_t>(1000, 77));
  }
}

// Input with no pitch to follow: the walk must end, stay inside the block and keep its start.
TEST(ChangeRate, DegenerateSoundStaysInsideTheBlock) {
  struct Case {
    const char* name;
    int fill;  // a constant value, or -1 for noise, -2 for zeros with lone spikes
  };
  const Case cases[] = {{"silence", 128}, {"zeros", 0}, {"all 255", 255}, {"noise", -1}, {"spikes", -2}};
  for (const Case& c : cases) {
    for (int length : {1000, 1001, 1261, 8192, 65535}) {
      SCOPED_TRACE(testing::Message() << c.name << " " << length);
      // The block lives at the start of a larger buffer whose guard bytes must survive.
      std::vector<uint8_t> buffer(static_cast<size_t>(length) + 64, 0xA5);
      uint32_t seed = 1;
      for (int i = 0; i < length; ++i) {
        uint8_t value = static_cast<uint8_t>(c.fill);
        if (c.fill == -1) value = noiseByte(seed);
        if (c.fill == -2) value = (i % 167 == 0) ? 200 : 0;
        buffer[static_cast<size_t>(i)] = value;
      }
      std::vector<uint8_t> original(buffer.begin(), buffer.begin() + 200);
      int newLength = changeRate(buffer.data(), static_cast<uint16_t>(length));
      EXPECT_GE(newLength, 200);
      EXPECT_LE(newLength, length);
      EXPECT_TRUE(std::equal(original.begin(), original.end(), buffer.begin()));
      for (size_t i = static_cast<size_t>(length); i < buffer.size(); ++i) ASSERT_EQ(buffer[i], 0xA5);
    }
  }
}

// Steady silence or a steady tone is shortened like voice: about half, not left whole.
TEST(ChangeRate, SilenceShrinksLikeVoice) {
  std::vector<uint8_t> block(8192, 128);
  int newLength = changeRate(block.data(), 8192);
  EXPECT_GT(newLength, 8192 / 2);
  EXPECT_LT(newLength, 8192 * 6 / 10);
}

}  // namespace
