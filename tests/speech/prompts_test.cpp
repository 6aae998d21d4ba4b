// Prompts, spelled characters, the click and the beep, and the key that is said: what reaches the
// device, in which order, and what a key typed meanwhile does to it.
#include <cstring>

#include "common/random.h"
#include "console/console.h"
#include "hosts/sim/sim.h"
#include "platform/host.h"
#include "sound/sound.h"
#include "speech/speech.h"
#include "tests/speech/speechtest.h"
#include "tests/support/support.h"

namespace {

using PromptsTest = SpeechTest;
using speechfix::heard;
using speechfix::heardText;

std::vector<std::string> soundFiles() {
  std::vector<std::string> files;
  for (int i = 0; i < simTraceLineCount(); ++i) {
    const char* found = std::strstr(simTraceLine(i), " sound-file ");
    if (found != nullptr) files.push_back(found + 12);
  }
  return files;
}

TEST_F(PromptsTest, PromptsComeFromTheirFoldersAndCharactersFromTheSynthesisersLetters) {
  startVoice();
  playPrompt("_DEL");
  playPrompt("NVSOMINI");
  speakCharCode(65);
  speakCharCode(0);
  EXPECT_EQ(heardText(), "_DEL NVSOMINI _65 _0");
  EXPECT_EQ(soundFiles(),
            (std::vector<std::string>{"C:\\VERBIA\\SOM\\LETRAS\\_DEL.WAV", "C:\\VERBIA\\SOM\\NAVORA\\NVSOMINI.WAV",
                                      "C:\\VERBIA\\SOM\\LETRAS\\_65.WAV", "C:\\VERBIA\\SOM\\LETRAS\\_0.WAV"}));

  speechfix::clearHeard();
  playPrompt("_nada");  // a missing recording is silence, no message
  EXPECT_TRUE(heard().empty());
}

TEST_F(PromptsTest, SpellTextPlaysEachCharacterToItsEndUnlessAKeyWaits) {
  startVoice();
  spellText(text(""));
  spellText(text("abc"));
  EXPECT_EQ(heardText(), "_97 _98 _99");
  EXPECT_TRUE(speechfix::resets().empty());

  speechfix::clearHeard();
  speechfix::typeAhead("x");
  spellText(text("abc"));
  EXPECT_TRUE(heard().empty());
  EXPECT_EQ(queuedKeyCount(), 1);
  EXPECT_EQ(readKey(), 'x');

  // A key typed while the first character plays cuts it short and silences the others.
  speechfix::clearHeard();
  loadScript("wait 2\ntype x");  // an empty look at the keys lets 1 ms pass
  spellText(text("abc"));
  EXPECT_EQ(heardText(), "_97");
  ASSERT_EQ(speechfix::resets().size(), 1u);
  EXPECT_EQ(speechfix::resets()[0].find("/40"), speechfix::resets()[0].size() - 3) << speechfix::resets()[0];
  EXPECT_EQ(queuedKeyCount(), 1);
}

TEST_F(PromptsTest, TheClickIsNoiseFromTheProgramsGeneratorThenSilence) {
  startVoice();
  for (int round = 0; round < 2; ++round) {
    uint32_t seed = randomSeed();
    std::vector<uint8_t> expected;
    for (int i = 0; i < 40; ++i) {
      seed = seed * 134775813u + 1u;
      expected.push_back(static_cast<uint8_t>(128 + (static_cast<uint64_t>(seed) * 96 >> 32)));
    }
    expected.insert(expected.end(), 11, 128);
    speechfix::clearHeard();
    uint64_t start = simNowMs();
    playClick();
    ASSERT_EQ(heardText(), "click");
    EXPECT_EQ(speechfix::heardBytes()[0], expected) << "round " << round;
    EXPECT_FALSE(soundIsPlaying());  // it returned after it was heard
    EXPECT_GE(simNowMs() - start, 4u);
  }
}

TEST_F(PromptsTest, TheBeepDropsKeysTypedAheadSoundsAndKeepsFiftyMillisecondsAfter) {
  startVoice();
  speechfix::typeAhead("ab");
  uint64_t start = simNowMs();
  playBeep();
  EXPECT_EQ(heardText(), "beep");
  EXPECT_EQ(queuedKeyCount(), 0);
  EXPECT_GE(simNowMs() - start, 54u + 50u);
  EXPECT_LE(simNowMs() - start, 54u + 50u + 20u);
}

// Enter, Ctrl+Enter, Esc and Tab typed ahead still end the field: a name pasted with its Enter into a
// full field ends there. Everything else goes, an extended key with both its bytes.
TEST_F(PromptsTest, TheBeepKeepsTheKeysThatEndAField) {
  startVoice();
  speechfix::typeAhead(
      "a\rb\n\x1b"
      "c\t");
  platformPostKey(VK_F1, true, 0, 0);  // 0, 59
  platformPostKey(VK_F1, false, 0, 0);
  speechfix::typeAhead("d\r");
  playBeep();
  std::string left;
  while (keyPressed()) left += std::to_string(readKey()) + " ";
  EXPECT_EQ(left, "13 10 27 9 13 ");
}

TEST_F(PromptsTest, ReadKeyAndSpeakSaysTheKeyAndAKeyDuringItCutsItShort) {
  startVoice();
  loadScript("key Enter\nkey F1");
  EXPECT_EQ(readKeyAndSpeak(), 13);
  // An extended key gives 0 and leaves its code waiting, which keeps _0.wav silent.
  EXPECT_EQ(readKeyAndSpeak(), 0);
  EXPECT_EQ(heardText(), "_13");
  EXPECT_TRUE(traceHas("sound-file C:\\VERBIA\\SOM\\LETRAS\\_0.WAV"));
  EXPECT_EQ(queuedKeyCount(), 1);
  EXPECT_EQ(readKey(), 59);

  speechfix::clearHeard();
  loadScript("key Enter\nwait 3\ntype x");
  EXPECT_EQ(readKeyAndSpeak(), 13);
  EXPECT_EQ(heardText(), "_13");
  EXPECT_EQ(speechfix::resets().size(), 1u);
  EXPECT_EQ(queuedKeyCount(), 1);
}

}  // namespace
