// The synthesis block: its fill and flush edges, the cut arithmetic, and the four kinds of piece.
#include <gtest/gtest.h>

#include "common/random.h"
#include "sound/sound.h"
#include "synth/synth.h"
#include "tests/synth/synthfixture.h"

namespace {

// Each test starts with its database loaded and nothing captured. The files are written before the
// load that needs them, and the sink goes in last.
struct SamplesTest : ::testing::Test {
  void SetUp() override {
    resetSynthDefaults();
    writeSettings("");
    writeRulesAndExceptions();
    // In sorted order $A, $B, $BIG, $KAZA and $Z have the places 0 to 4, so their samples hold the
    // values 1 to 5.
    writeDatabase("DIFONES2", {{"$A", 34}, {"$B", 35}, {"$BIG", 40000}, {"$KAZA", 2000}, {"$Z", 0}});
    ASSERT_EQ(loadSpeechData(), 0);
    captureFlushes();
  }
  void TearDown() override {
    // The sink is a global setting, so it is taken out again for the tests that follow.
    setSampleSink(nullptr);
    freeSpeechData();
  }
};

std::vector<int> flushes() { return capturedSound().flushLengths; }

}  // namespace

TEST_F(SamplesTest, TheBlockIsFlushedBeforeItWouldReach65535) {
  // 655 steps of 100 fill 65500 bytes. One more would end at 65600, so the full block goes out
  // first and the new step starts the next one.
  for (int i = 0; i < 655; ++i) appendPause(100);
  EXPECT_EQ(blockFill(), 65500);
  EXPECT_TRUE(flushes().empty());
  appendPause(100);  // the 656th step
  EXPECT_EQ(flushes(), std::vector<int>{65500});
  EXPECT_EQ(blockFill(), 100);

  // 65500 + 34 ends at 65534 and fits; 65500 + 35 would end at 65535 and flushes first.
  captureFlushes();
  // Clearing drops the bytes without handing them to the sink, which is why the flush list below
  // holds only what the appends themselves caused.
  clearSynthesisBlock();
  for (int i = 0; i < 655; ++i) appendPause(100);
  // A two-character name is not cut, so all 34 samples count although the default cut is 400.
  ASSERT_TRUE(appendDiphone(shortText("$A"), false, 1));
  EXPECT_EQ(blockFill(), 65534);
  EXPECT_TRUE(flushes().empty());
  clearSynthesisBlock();
  for (int i = 0; i < 655; ++i) appendPause(100);
  ASSERT_TRUE(appendDiphone(shortText("$B"), false, 1));
  EXPECT_EQ(flushes(), std::vector<int>{65500});
  EXPECT_EQ(blockFill(), 35);
}

TEST_F(SamplesTest, FlushHandsOverTheBytesOnceAndAnEmptyBlockNotAtAll) {
  flushSamples();
  EXPECT_TRUE(flushes().empty());
  appendPause(200);
  ASSERT_TRUE(appendDiphone(shortText("$A"), false, 1));
  flushSamples();
  flushSamples();
  ASSERT_EQ(flushes(), std::vector<int>{234});
  // The pause takes places 0 to 199 at the silent level 128, and the first sample of $A follows
  // directly at 200.
  EXPECT_EQ(capturedSound().samples[199], 128);
  EXPECT_EQ(capturedSound().samples[200], pieceValue(0));
  EXPECT_EQ(blockFill(), 0);
}

TEST_F(SamplesTest, PausesAreWholeStepsOf100) {
  struct Case {
    int16_t samples;
    int appended;
  } cases[] = {{99, 0}, {100, 100}, {150, 100}, {6000, 6000}, {0, 0}, {-100, 0}, {-250, 0}};
  for (const Case& c : cases) {
    clearSynthesisBlock();
    appendPause(c.samples);
    EXPECT_EQ(blockFill(), c.appended) << c.samples;
  }
}

// The cut is taken off first, then the least length is applied, but never beyond the piece itself,
// and the factor comes last. With cut 400 and least length 1000, a piece of 1200 falls to 800 and
// is raised to 1000, while one of 900 stays at 900. A remaining fraction is dropped: 1001 x 0.4 is
// 400.4 and gives 400.
TEST_F(SamplesTest, CutArithmetic) {
  struct Case {
    int16_t cut, minKeep;
    int32_t size;
    bool whole;
    int nameLength;
    double factor;
    int32_t length;
  } cases[] = {
      {400, 0, 2000, false, 5, 1, 1600},
      {400, 0, 2000, false, 5, 0.4, 640},
      {400, 0, 300, false, 5, 1, 0},  // found and silent
      {400, 1000, 2000, false, 5, 1, 1600},
      {400, 1000, 1200, false, 5, 1, 1000},
      {400, 1000, 900, false, 5, 1, 900},
      {400, 0, 2000, true, 5, 0.5, 1000},   // whole: only the factor shortens it
      {400, 0, 2000, false, 2, 0.9, 1800},  // short names are never cut
      {400, -500, 300, false, 5, 1, 0},     // a negative least length cannot make it negative
      {-400, 0, 2000, false, 5, 1, 2000},   // nor a negative cut longer than the piece
      {1000, 1000, 65535, false, 5, 1, 64535},
      {0, 0, 1001, false, 5, 0.4, 400},
      {0, 0, 1000, false, 5, 0.9 * 0.9, 810},
      {0, 0, 1000, false, 5, 0.80999999999999, 810},  // a hair below counts as the whole number
      {0, 0, 1000, false, 5, 0.8099, 809},
  };
  for (const Case& c : cases) {
    setSynthTuning(c.cut, c.minKeep, 100, false, false);
    EXPECT_EQ(scaledLength(cutLength(c.size, c.whole, c.nameLength), c.factor), c.length)
        << c.cut << " " << c.minKeep << " " << c.size << " x" << c.factor;
  }
}

TEST_F(SamplesTest, DatabasePiecesAreTakenFromTheirStart) {
  // The name has five characters and is not asked for whole, so the cut applies; small letters
  // find the record stored in capitals.
  ASSERT_TRUE(appendDiphone(shortText("$kaza"), false, 0.4));  // 2000 - 400 = 1600, x 0.4
  EXPECT_EQ(blockFill(), 640);
  EXPECT_TRUE(appendDiphone(shortText("$Z"), false, 1));  // an empty piece is found
  EXPECT_EQ(blockFill(), 640);
  EXPECT_FALSE(appendDiphone(shortText("$Q"), false, 1));
  EXPECT_EQ(blockFill(), 640);
}

// The sizes pass both the signed 16-bit limit and the block's own capacity, so the recording of
// 70000 has to go out in several flushes. The test counts the sum and looks at the last sample of
// each piece, not at where the flushes fall.
TEST_F(SamplesTest, PiecesOf32768BytesOrMoreArriveWholeWithoutOverflow) {
  appendPause(30000);
  // Asked for whole, or the cut would take 400 of the 40000 samples.
  ASSERT_TRUE(appendDiphone(shortText("$BIG"), true, 1));
  writeRecording("_70", 70000, 77);
  ASSERT_TRUE(appendRecordedUnit(shortText("_70")));
  flushSamples();
  int total = 0;
  for (int n : flushes()) {
    EXPECT_LE(n, 65534);
    total += n;
  }
  EXPECT_EQ(total, 30000 + 40000 + 70000);
  EXPECT_EQ(capturedSound().samples[30000 + 39999], pieceValue(2));
  EXPECT_EQ(capturedSound().samples.back(), 77);
}

TEST_F(SamplesTest, RecordedUnitsSkipTheirHeader) {
  writeRecording("_97", 10, 200);
  ASSERT_TRUE(appendRecordedUnit(shortText("_97")));
  EXPECT_EQ(blockFill(), 10);
  // The header is written as 44 zero bytes, so a 200 in the first place shows that none of it was
  // taken as sound.
  EXPECT_EQ(synthesisBlockBytesForTest()[0], 200);
  // Shorter than a header: there, and empty.
  writeHostFile(hostPathOnC("verbia/som/letras/_98.wav"), std::vector<uint8_t>(20, 9));
  EXPECT_TRUE(appendRecordedUnit(shortText("_98")));
  EXPECT_EQ(blockFill(), 10);
  EXPECT_FALSE(appendRecordedUnit(shortText("_99")));
  EXPECT_EQ(blockFill(), 10);
}

TEST_F(SamplesTest, NoiseIs300DrawsFrom88To167) {
  randomResetForTest();
  appendNoise();
  ASSERT_EQ(blockFill(), 300);
  // The generator is put back to the same start, so the loop draws the same numbers again and can
  // compare them one by one. A draw below 80 is 0 to 79, which gives 88 to 167.
  randomResetForTest();
  const uint8_t* block = synthesisBlockBytesForTest();
  for (int i = 0; i < 300; ++i) {
    ASSERT_EQ(block[i], 88 + randomBelow(80)) << i;
    ASSERT_GE(block[i], 88);
    ASSERT_LE(block[i], 167);
  }
}

TEST_F(SamplesTest, TuningReachesTheSoundOutput) {
  setSynthTuning(200, 0, 0, true, true);
  EXPECT_TRUE(soundSettings().compressPeriods);
  EXPECT_TRUE(soundSettings().raiseRate);
  EXPECT_EQ(synthSettings().diphoneCut, 200);
  // The reset must also put back the two switches held by the sound output, or they would stay on
  // for later tests.
  resetSynthDefaults();
  EXPECT_FALSE(soundSettings().compressPeriods);
  EXPECT_FALSE(soundSettings().raiseRate);
  EXPECT_EQ(synthSettings().diphoneCut, 400);
  EXPECT_EQ(synthSettings().wordPause, 100);
  EXPECT_STREQ(synthSettings().diphoneDatabaseName.chars, "DIFONES2");
}

TEST_F(SamplesTest, EachTranscriptionHandsOverExactlyItsOwnSound) {
  appendPause(500);  // left over from elsewhere: speaking starts from an empty block
  speakPhonetic(shortText("[kaza]"), false);
  // $KAZA gives 2000 - 400 = 1600 samples and the word pause adds 100. Had the 500 left over been
  // kept, the flush would be 2200.
  EXPECT_EQ(flushes(), std::vector<int>{1600 + 100});
  EXPECT_EQ(blockFill(), 0);
}

TEST_F(SamplesTest, APieceBeyondTheDataFileIsTheFatalRuntimeError) {
  // An index whose record claims more samples than the data file holds.
  writeHostFile(hostPathOnC("verbia/som/difones/DIFONES3.IND"), indexBytes({{"$A", 500}}));
  writeHostFile(hostPathOnC("verbia/som/difones/DIFONES3.DIF"), std::vector<uint8_t>(100, 128));
  // The fixture's database is released before the name changes, because the load takes the name
  // from the settings.
  freeSpeechData();
  synthSettings().diphoneDatabaseName = shortText("DIFONES3");
  // The load succeeds although the record claims 500 samples and the file holds 100: the mismatch
  // only shows when the piece is read.
  ASSERT_EQ(loadSpeechData(), 0);
  // The statement runs in a child process, so its exit with code 100 does not end the test
  // program.
  EXPECT_EXIT(appendDiphone(shortText("$A"), true, 1), ::testing::ExitedWithCode(100), "");
}
