// The staged voice: a sentence spoken with the real rules and databases asks only for names the
// database holds or can rebuild, and lasts about as long as speech should. Skipped until the
// databases are staged in the build tree.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "synth/synth.h"
#include "synth/voicetools.h"
#include "tests/synth/synthfixture.h"
#include "translator/translator.h"

namespace {

struct Heard {
  int silent = 0, noise = 0;
  std::string missing;
};
Heard& heard() {
  static Heard h;
  return h;
}

void count(const ShortText& name, double, bool, int, LookupOutcome outcome) {
  if (outcome == LookupOutcome::silent) ++heard().silent;
  if (outcome == LookupOutcome::noise) ++heard().noise;
  if (outcome == LookupOutcome::silent || outcome == LookupOutcome::noise) heard().missing += std::string(name.chars) + " ";
}

}  // namespace

// The order of the speeds is measured over a paragraph (tools/measure); one sentence is too short to
// settle it.
TEST(StagedVoice, ASentenceAtEachSpeedHasNoSilentNameAndAPlausibleLength) {
  std::string difones = std::string(VERBIA_STAGE_DIR) + "/verbia/som/difones";
  std::string letras = std::string(VERBIA_STAGE_DIR) + "/verbia/som/letras";
  if (!std::filesystem::exists(difones + "/DIFONES.IND") || !std::filesystem::exists(difones + "/DIFONES2.IND") ||
      !std::filesystem::exists(difones + "/DIFONES3.IND") || !std::filesystem::exists(difones + "/regras.rgr")) {
    GTEST_SKIP() << "the databases are not staged in " << difones;
  }
  char dosDifones[256], dosLetras[256];
  ASSERT_TRUE(platformDosPathFromHost(difones.c_str(), dosDifones, sizeof dosDifones));
  ASSERT_TRUE(platformDosPathFromHost(letras.c_str(), dosLetras, sizeof dosLetras));
  writeSettings(std::string("[TRADUTOR]\r\ndirLetras=") + dosLetras + "\r\nDIRDIFONES=" + dosDifones + "\r\n");

  const char* sentence = "Deseja quebra de linha no arquivo que vai ser criado";
  double seconds[6] = {};
  for (int speed = 1; speed <= 5; ++speed) {
    resetTranslatorDefaults();
    resetSynthDefaults();
    ASSERT_EQ(loadVoiceAtSpeed(speed), 0) << speed;
    captureFlushes();
    heard() = Heard{};
    setLookupObserver(count);
    speakLongText(sentence, std::strlen(sentence), nullptr);
    setLookupObserver(nullptr);
    setSampleSink(nullptr);
    EXPECT_EQ(heard().silent, 0) << "speed " << speed << ": " << heard().missing;
    EXPECT_EQ(heard().noise, 0) << "speed " << speed << ": " << heard().missing;
    // Period dropping (speeds 4 and 5) happens in the sound output, after this point.
    seconds[speed] = static_cast<double>(capturedSound().samples.size()) / synthRate;
    freeSpeechData();
  }
  // Nine words: between a brisk 1.5 and a slow 9 seconds before any speed-up of the sound output.
  for (int speed = 1; speed <= 5; ++speed) {
    EXPECT_GT(seconds[speed], 1.5) << speed;
    EXPECT_LT(seconds[speed], 9.0) << speed;
  }
}
