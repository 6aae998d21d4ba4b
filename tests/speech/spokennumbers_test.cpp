// Numbers and the clock from recorded words: which files, joined how, feminine and masculine, and word
// files too long or too short for the buffer.
#include "numbers/spokennumbers.h"
#include "console/console.h"
#include "hosts/sim/sim.h"
#include "sound/sound.h"
#include "speech/speech.h"
#include "tests/speech/speechtest.h"
#include "tests/support/support.h"

namespace {

using SpokenNumbersTest = SpeechTest;
using speechfix::heardText;

TEST_F(SpokenNumbersTest, WordsAreJoinedIntoOneSoundFromTheirFiles) {
  startVoice();
  struct Case {
    std::string words;
    int feminine;
    std::string heard;
  } cases[] = {
      {"vinte e um", 1, "_vinte+_e+_uma"},
      {"vinte e um", 0, "_vinte+_e+_um"},
      {"um", 1, "_uma"},
      {"dois", 1, "_duas"},
      {"um dois", 1, "_um+_duas"},         // only the last word
      {"vinte e um", 2, "_vinte+_e+_um"},  // only 1 is feminine
      {"mil ", 1, "_mil"},
      {"dezessete", 0, "_dezeset"},
      {"dezesseis", 0, "_dezesse"},
      {"dois milh\xf5"
       "es ",
       1, "_dois+_milhoes"},
      {"  vinte   tres", 0, "_vinte+_tres"},
      {"vinte nada tres", 0, "_vinte+_tres"},  // a word without a file is left out
      {"", 0, ""},
      {"   ", 1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.words);
    speechfix::clearHeard();
    speakNumberWords(text(c.words), static_cast<uint8_t>(c.feminine));
    EXPECT_EQ(heardText(), c.heard);
    EXPECT_FALSE(soundIsPlaying());
  }
}

TEST_F(SpokenNumbersTest, HoursAreFeminineMinutesMasculineAndZeroMinutesUnsaid) {
  startVoice();
  struct Case {
    int hours, minutes;
    const char* heard;
  } cases[] = {
      {0, 0, "_zero _hora"},
      {1, 1, "_uma _hora _um _minuto"},
      {21, 30, "_vinte+_e+_uma _horas _trinta _minutos"},
      {12, 2, "_doze _horas _dois _minutos"},
      {2, 0, "_duas _horas"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.hours << ":" << c.minutes);
    speechfix::clearHeard();
    speakHoursMinutes(static_cast<uint16_t>(c.hours), static_cast<uint16_t>(c.minutes));
    EXPECT_EQ(heardText(), c.heard);
  }
  speechfix::clearHeard();
  loadScript("wait 1\ntime 01:01:59");
  delayMs(5);  // lets the script's time arrive
  ASSERT_EQ(simPendingEvents(), 0);
  speakClock();
  EXPECT_EQ(heardText(), "_uma _hora _um _minuto");
}

std::vector<uint8_t> filled(int count, uint8_t value) {
  return std::vector<uint8_t>(static_cast<size_t>(count), value);
}

// Sizes of the blocks written, and the sample data all together.
std::vector<int> blockSizes() {
  std::vector<int> sizes;
  for (const auto& b : speechfix::heardBytes()) sizes.push_back(static_cast<int>(b.size()));
  return sizes;
}

std::vector<uint8_t> allBytes() {
  std::vector<uint8_t> all;
  for (const auto& b : speechfix::heardBytes()) all.insert(all.end(), b.begin(), b.end());
  return all;
}

TEST_F(SpokenNumbersTest, ABufferIsPlayedBeforeAWordWouldOverfillIt) {
  startVoice();
  const std::string letters = "verbia\\som\\letras";
  speechfix::writeRecordingFile(letters, "_aa", filled(20000, 1));
  speechfix::writeRecordingFile(letters, "_bb", filled(15000, 2));
  speechfix::writeRecordingFile(letters, "_cc", filled(5000, 3));
  speakNumberWords(text("aa bb cc"), 0);
  // Two sounds of 20000 samples, each in blocks of at most 8192.
  EXPECT_EQ(blockSizes(), (std::vector<int>{8192, 8192, 3616, 8192, 8192, 3616}));
  std::vector<uint8_t> expected = filled(20000, 1);
  for (uint8_t v : filled(15000, 2)) expected.push_back(v);
  for (uint8_t v : filled(5000, 3)) expected.push_back(v);
  EXPECT_EQ(allBytes(), expected);
  // The second started only once the first had been heard: 20000 samples take 1814 ms.
  EXPECT_GE(speechfix::heardTimes()[3] - speechfix::heardTimes()[0], 1814u);
}

TEST_F(SpokenNumbersTest, WordFilesTooLongOrTooShortForTheBufferNeverOverflowIt) {
  startVoice();
  const std::string letters = "verbia\\som\\letras";
  speechfix::writeRecordingFile(letters, "_aa", filled(100, 1));
  speechfix::writeRecordingFile(letters, "_longa", filled(70000, 2));  // above 30000, and above 16 bits
  speechfix::writeRecordingFile(letters, "_cc", filled(100, 3));
  ASSERT_TRUE(writeDriveCFile("verbia/som/letras/_curta.wav", "RIFF"));                // shorter than its header
  ASSERT_TRUE(writeDriveCFile("verbia/som/letras/_vazia.wav", std::string(44, 'h')));  // no samples
  speakNumberWords(text("aa curta longa vazia cc"), 0);
  // aa alone, the long word alone and whole, a buffer at a time, then cc.
  std::vector<uint8_t> expected = filled(100, 1);
  for (uint8_t v : filled(70000, 2)) expected.push_back(v);
  for (uint8_t v : filled(100, 3)) expected.push_back(v);
  EXPECT_EQ(allBytes(), expected);
  std::vector<int> sizes = blockSizes();
  ASSERT_FALSE(sizes.empty());
  EXPECT_EQ(sizes.front(), 100);
  EXPECT_EQ(sizes.back(), 100);
}

}  // namespace
