// The staged voice: a sentence spoken with the real rules and databases asks only for names the
// database holds or can rebuild, and lasts about as long as speech should. Skipped until the
// databases are staged in the build tree.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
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
  if (outcome == LookupOutcome::silent || outcome == LookupOutcome::noise)
    heard().missing += std::string(name.chars) + " ";
}

// Points the settings at the staged voice; false (the test is skipped) when it is not staged.
bool useStagedVoice() {
  std::string difones = std::string(VERBIA_STAGE_DIR) + "/verbia/som/difones";
  std::string letras = std::string(VERBIA_STAGE_DIR) + "/verbia/som/letras";
  if (!std::filesystem::exists(difones + "/DIFONES.IND") || !std::filesystem::exists(difones + "/DIFONES2.IND") ||
      !std::filesystem::exists(difones + "/DIFONES3.IND") || !std::filesystem::exists(difones + "/regras.rgr")) {
    return false;
  }
  char dosDifones[256], dosLetras[256];
  if (!platformDosPathFromHost(difones.c_str(), dosDifones, sizeof dosDifones) ||
      !platformDosPathFromHost(letras.c_str(), dosLetras, sizeof dosLetras)) {
    return false;
  }
  writeSettings(std::string("[TRADUTOR]\r\ndirLetras=") + dosLetras + "\r\nDIRDIFONES=" + dosDifones + "\r\n");
  return true;
}

std::set<std::string>& grammarNames() {
  static std::set<std::string> names;
  return names;
}
void collectName(const ShortText& name, double, bool, int depth, LookupOutcome) {
  if (depth == 0) grammarNames().insert(std::string(name.chars, static_cast<size_t>(name.length)));
}
void speakGrammarUnit(const ShortText& transcription) { speakPhonetic(transcription, false); }

}  // namespace

// Every name a transcription of our rules can ask for (the names the synthesiser asks for when it
// speaks every unit of the alphabet's syllables) is found in each database or rebuilt from names that
// are: none is silent, none falls back on noise.
TEST(StagedVoice, EveryNameTheUnitGrammarAsksForIsVoicedByEachDatabase) {
  if (!useStagedVoice()) GTEST_SKIP() << "the databases are not staged";
  // The names, asked for with no database loaded: each is missing, so each is told at depth 0.
  resetSynthDefaults();
  captureFlushes();
  grammarNames().clear();
  setLookupObserver(collectName);
  visitUnitGrammar(speakGrammarUnit);
  setLookupObserver(nullptr);
  ASSERT_GT(grammarNames().size(), 1000u);
  for (int speed : {1, 2, 3}) {  // speeds 4 and 5 play the databases of 3 and 1
    resetTranslatorDefaults();
    resetSynthDefaults();
    ASSERT_EQ(loadVoiceAtSpeed(speed), 0) << speed;
    captureFlushes();
    heard() = Heard{};
    setLookupObserver(count);
    for (const std::string& name : grammarNames()) playDiphone(shortText(name.c_str(), name.size()), 1, false);
    setLookupObserver(nullptr);
    setSampleSink(nullptr);
    EXPECT_EQ(heard().silent, 0) << synthSettings().diphoneDatabaseName.chars << ": " << heard().missing;
    EXPECT_EQ(heard().noise, 0) << synthSettings().diphoneDatabaseName.chars << ": " << heard().missing;
    freeSpeechData();
  }
}

// The order of the speeds is measured over a paragraph (tools/measure); one sentence is too short to
// settle it.
TEST(StagedVoice, ASentenceAtEachSpeedHasNoSilentNameAndAPlausibleLength) {
  if (!useStagedVoice()) GTEST_SKIP() << "the databases are not staged in " << VERBIA_STAGE_DIR;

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
