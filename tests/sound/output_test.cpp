// The block queue on the simulated device: at most 8 blocks outstanding, the format changes, the
// speed-ups, and the stop on a waiting key (which must leave the key for its reader).
#include <vector>

#include "hosts/sim/sim.h"
#include "tests/sound/soundtest.h"

namespace {

using Output = SoundTest;

constexpr uint32_t rate = 11025;
constexpr uint64_t blockMs = 8192 * 1000 / rate;  // 743 ms of one full block

TEST_F(Output, AFullBufferIsEightBlocksAndANinthWaitsForTheFirstToEnd) {
  std::vector<uint8_t> buffer(65535, 128);
  uint64_t t0 = nowMs();
  EXPECT_EQ(playSamples(buffer.data(), 65535, rate, 8, 1), 0);
  EXPECT_EQ(heardLengths(), (std::vector<uint16_t>{8192, 8192, 8192, 8192, 8192, 8192, 8192, 8191}));
  EXPECT_EQ(queuedBlockCount(), 8);
  EXPECT_LT(nowMs() - t0, 100u) << "eight blocks fit the queue without waiting";

  EXPECT_EQ(playSamples(buffer.data(), 100, rate, 8, 1), 0);
  EXPECT_GE(nowMs() - t0, blockMs - 20) << "the ninth block waited for a free place";
  EXPECT_LT(nowMs() - t0, 2 * blockMs);
  for (const HeardBlock& b : heardBlocks()) EXPECT_LE(b.queuedAfter, 8);
  EXPECT_TRUE(soundIsPlaying());
  drainSound();
  EXPECT_EQ(queuedBlockCount(), 0);
  EXPECT_EQ(soundDeviceHandle(), 0u) << "the poll that finds the queue empty closes the device";
}

TEST_F(Output, ALengthOfZeroOpensTheDeviceAndQueuesNothing) {
  EXPECT_EQ(playSamples(nullptr, 0, rate, 8, 1), 0);
  EXPECT_NE(soundDeviceHandle(), 0u);
  EXPECT_EQ(queuedBlockCount(), 0);
  EXPECT_TRUE(heardBlocks().empty());
  SoundFormat f = currentSoundFormat();
  EXPECT_EQ(f.device, -1);
  EXPECT_EQ(f.rate, 11025);
  EXPECT_EQ(f.bits, 8);
  EXPECT_EQ(f.channels, 1);
  EXPECT_FALSE(soundIsPlaying());
  EXPECT_EQ(soundDeviceHandle(), 0u);
}

TEST_F(Output, TheSameFormatFollowsAtOnceANewFormatWaitsForTheOldSound) {
  std::vector<uint8_t> buffer(8192, 128);
  uint64_t t0 = nowMs();
  ASSERT_EQ(playSamples(buffer.data(), 8192, rate, 8, 1), 0);
  HWAVEOUT device = soundDeviceHandle();
  ASSERT_EQ(playSamples(buffer.data(), 4000, rate, 8, 1), 0);
  EXPECT_EQ(soundDeviceHandle(), device) << "the device stays open between plays of one format";
  EXPECT_LT(nowMs() - t0, 100u);
  EXPECT_EQ(queuedBlockCount(), 2);

  ASSERT_EQ(playSamples(buffer.data(), 4000, 22050, 16, 2), 0);
  uint64_t oldSoundMs = (8192 + 4000) * 1000 / rate;
  EXPECT_GE(nowMs() - t0, oldSoundMs - 20) << "the 16-bit stereo block waited for the 8-bit sound to end";
  ASSERT_EQ(heardBlocks().size(), 3u);
  EXPECT_EQ(heardBlocks()[2].format.rate, 22050);
  EXPECT_EQ(heardBlocks()[2].format.bits, 16);
  EXPECT_EQ(heardBlocks()[2].format.channels, 2);
  EXPECT_EQ(queuedBlockCount(), 1);
}

TEST_F(Output, RaiseRateOpensAtOneAndAHalfTimesTheRate) {
  soundSettings().raiseRate = true;
  std::vector<uint8_t> buffer(16537, 128);
  uint64_t t0 = nowMs();
  ASSERT_EQ(playSamples(buffer.data(), 16537, rate, 8, 1), 0);
  EXPECT_EQ(currentSoundFormat().rate, 16537);
  drainSound();
  // 16537 samples last one second at 16537 per second, not the 1.5 s they would at 11025.
  uint64_t took = nowMs() - t0;
  EXPECT_GE(took, 980u);
  EXPECT_LT(took, 1200u);
}

// With compressPeriods only 8-bit mono blocks of 1000 bytes or more are shortened (in the caller's
// buffer); the length the buffer advances by is still the whole block.
TEST_F(Output, CompressPeriodsShortensOnlyLongEightBitMonoBlocks) {
  struct Case {
    uint16_t length, bits, channels;
    bool shortened;
  };
  const Case cases[] = {
      {8192, 8, 1, true}, {20000, 8, 1, true}, {999, 8, 1, false}, {8192, 16, 1, false}, {8192, 8, 2, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.length << " bytes " << c.bits << " bits " << c.channels << " ch");
    heardBlocks().clear();
    soundSettings().compressPeriods = true;
    // A tone with a period of 100 samples: the peaks changeRate looks for.
    std::vector<uint8_t> buffer(c.length);
    for (size_t i = 0; i < buffer.size(); ++i) buffer[i] = static_cast<uint8_t>(128 + 100 * (99 - i % 100) / 99 - 50);
    std::vector<uint8_t> original = buffer;
    ASSERT_EQ(playSamples(buffer.data(), c.length, rate, c.bits, c.channels), 0);
    size_t blocks = (c.length + 8191) / 8192;
    ASSERT_EQ(heardBlocks().size(), blocks) << "every block of the buffer is queued";
    size_t heard = heardBytes().size();
    if (c.shortened) {
      EXPECT_LT(heard, c.length * 6 / 10);
      EXPECT_GT(heard, c.length / 2);
      EXPECT_NE(buffer, original) << "the caller's buffer is shortened in place";
    } else {
      EXPECT_EQ(heard, c.length);
      EXPECT_EQ(buffer, original);
    }
    stopSound();
    drainSound();
  }
}

TEST_F(Output, AKeyWaitingBeforeThePlayStopsItAndStaysWaiting) {
  std::vector<uint8_t> buffer(30000, 128);
  // Once with the device idle, once with blocks still queued (which the stop must hand back).
  for (bool earlierSound : {false, true}) {
    SCOPED_TRACE(earlierSound ? "sound queued" : "device idle");
    heardBlocks().clear();
    if (earlierSound) {
      ASSERT_EQ(playSamples(buffer.data(), 30000, rate, 8, 1), 0);
    }
    size_t heardBefore = heardBlocks().size();
    uint64_t t0 = nowMs();
    pressKey();
    EXPECT_EQ(playSamples(buffer.data(), 30000, rate, 8, 1), 0);
    EXPECT_EQ(heardBlocks().size(), heardBefore) << "nothing of this buffer was queued";
    EXPECT_EQ(soundDeviceHandle(), 0u);
    drainSound();
    EXPECT_LT(nowMs() - t0, 200u) << "queued blocks came back at once instead of playing out";
    EXPECT_EQ(queuedBlockCount(), 0);
    EXPECT_TRUE(keyPressed()) << "the key is left for its reader";
    EXPECT_EQ(readKey(), 'a');
    EXPECT_FALSE(keyPressed());
  }
}

TEST_F(Output, AKeyArrivingWhileEightBlocksWaitEndsTheWaitAtOnce) {
  std::vector<uint8_t> buffer(65535, 128);
  uint64_t t0 = nowMs();
  ASSERT_EQ(playSamples(buffer.data(), 65535, rate, 8, 1), 0);
  char error[200];
  ASSERT_TRUE(simLoadScript("wait 300\ntype x\n", error, sizeof error)) << error;
  EXPECT_EQ(playSamples(buffer.data(), 65535, rate, 8, 1), 0);
  uint64_t stoppedAt = nowMs() - t0;
  EXPECT_GE(stoppedAt, 300u);
  EXPECT_LT(stoppedAt, 330u) << "the wait for a free place noticed the key within its 10 ms";
  EXPECT_EQ(heardBlocks().size(), 8u) << "nothing of the second buffer was queued";
  EXPECT_EQ(soundDeviceHandle(), 0u);
  drainSound();
  EXPECT_LT(nowMs() - t0, 400u) << "the eight blocks came back with the reset";
  ASSERT_TRUE(keyPressed());
  EXPECT_EQ(readKey(), 'x');
}

TEST_F(Output, StopSoundLeavesTheBlocksCountedUntilTheirNoticesArrive) {
  std::vector<uint8_t> buffer(30000, 128);
  ASSERT_EQ(playSamples(buffer.data(), 30000, rate, 8, 1), 0);
  ASSERT_EQ(queuedBlockCount(), 4);
  stopSound();
  EXPECT_EQ(soundDeviceHandle(), 0u);
  EXPECT_EQ(queuedBlockCount(), 4) << "the count falls only as the done notices are handled";
  uint64_t t0 = nowMs();
  drainSound();
  EXPECT_EQ(queuedBlockCount(), 0);
  EXPECT_LT(nowMs() - t0, 100u);
}

TEST_F(Output, StopOnKeyOffLetsTheSoundPlayOn) {
  soundSettings().stopOnKey = false;
  std::vector<uint8_t> buffer(11025, 128);
  pressKey();
  uint64_t t0 = nowMs();
  ASSERT_EQ(playSamples(buffer.data(), 11025, rate, 8, 1), 0);
  drainSound();
  EXPECT_EQ(heardBytes().size(), 11025u);
  EXPECT_GE(nowMs() - t0, 980u);
  EXPECT_TRUE(keyPressed());
}

// The device vanishes behind the queue's back, so that every prepare is refused: each refused block
// must give its memory back, or the platform's table of global blocks (8192) would run out long before
// the 5000 tries are over and the sound after them could not be had.
TEST_F(Output, ABlockTheDeviceRefusesIsNeitherCountedNorKept) {
  ASSERT_EQ(playSamples(nullptr, 0, rate, 8, 1), 0);
  ASSERT_EQ(waveOutClose(soundDeviceHandle()), 0u);
  std::vector<uint8_t> block(100, 128);
  int accepted = 0;
  for (int i = 0; i < 5000; ++i) accepted += queueBlock(block.data(), 100) ? 1 : 0;
  EXPECT_EQ(accepted, 0);
  EXPECT_EQ(queuedBlockCount(), 0);
  EXPECT_TRUE(heardBlocks().empty());
  stopSound();
  std::vector<uint8_t> buffer(8192, 128);
  ASSERT_EQ(playSamples(buffer.data(), 8192, rate, 8, 1), 0);
  EXPECT_EQ(heardBlocks().size(), 1u);
  EXPECT_EQ(queuedBlockCount(), 1);
}

TEST_F(Output, QueueBlockWithoutAnOpenDeviceKeepsNothing) {
  std::vector<uint8_t> block(100, 128);
  EXPECT_FALSE(queueBlock(block.data(), 100));
  EXPECT_EQ(queuedBlockCount(), 0);
  EXPECT_TRUE(heardBlocks().empty());
}

}  // namespace
