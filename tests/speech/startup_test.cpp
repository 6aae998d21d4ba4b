// Speech start-up: the speed and with it the database and tuning over the settings, the retry of speed
// 2 with DIFONES2, the two error lines, the folders, the stop-speech marker, and a restart.
#include <filesystem>

#include "common/programend.h"
#include "console/console.h"
#include "sound/sound.h"
#include "speech/speech.h"
#include "synth/synth.h"
#include "tests/speech/speechtest.h"
#include "tests/support/support.h"

namespace {

using StartupTest = SpeechTest;

struct Tuning {
  std::string database;
  int cut, minKeep, pause;
  bool compress, raise;
  bool operator==(const Tuning&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Tuning& t) {
  return out << t.database << " " << t.cut << "/" << t.minKeep << "/" << t.pause << (t.compress ? " compress" : "")
             << (t.raise ? " raise" : "");
}

Tuning currentTuning() {
  const SynthSettings& s = synthSettings();
  return {str(s.diphoneDatabaseName), s.diphoneCut, s.diphoneMinKeep, s.wordPause, soundSettings().compressPeriods,
          soundSettings().raiseRate};
}

const Tuning speed1{"DIFONES", 1000, 1000, 100, false, false};
const Tuning speed2{"DIFONES3", 400, 1000, 0, false, false};
const Tuning speed3Unset{"DIFONES2", 0, 0, 0, false, false};
const Tuning speed4{"DIFONES2", 200, 0, 0, true, false};
const Tuning speed5{"DIFONES", 200, 0, 0, true, true};

TEST_F(StartupTest, SpeedChoosesDatabaseAndTuningOverTheSettings) {
  struct Case {
    const char* settings;  // lines of VERBIA.INI
    int speedMode;
    Tuning expected;
  } cases[] = {
      {"", 0, speed2},
      {"[TRADUTOR]\r\nVELOCIDADE=1\r\n", 0, speed1},
      {"[TRADUTOR]\r\nVELOCIDADE=4\r\n", -3, speed4},
      {"[TRADUTOR]\r\nVELOCIDADE=5\r\n", 0, speed5},
      {"[TRADUTOR]\r\nVELOCIDADE=1\r\n", 3, speed3Unset},  // the caller's speed wins
      {"[TRADUTOR]\r\nVELOCIDADE=1\r\n", 6, speed2},       // above 5: 2, not the settings
      {"[TRADUTOR]\r\nVELOCIDADE=\r\n", 0, speed2},
      {"[TRADUTOR]\r\nVELOCIDADE=0\r\n", 0, speed2},
      {"[TRADUTOR]\r\nVELOCIDADE=6\r\n", 0, speed2},
      {"[TRADUTOR]\r\nVELOCIDADE=\"3 \"\r\n", 0, speed2},
      {"[TRADUTOR]\r\nVELOCIDADE=x\r\n", 0, speed2},
      {"[TRADUTOR]\r\nVELOCIDADE=\" 3\"\r\n", 0, speed3Unset},
      {"[TRADUTOR]\r\nVELOCIDADE=$3\r\n", 0, speed3Unset},
      {"[TRADUTOR]\r\nVELOCIDADE=3\r\nCORTEFON=300\r\nSOBRAFON=$10\r\nINTERPAL= -50\r\n",
       0,
       {"DIFONES2", 300, 16, -50, false, false}},
      // CORTEFON and the others count only at speed 3.
      {"[TRADUTOR]\r\nCORTEFON=300\r\nSOBRAFON=7\r\nINTERPAL=9\r\n", 1, speed1},
      {"[VERBIA]\r\nLEVIORA=SIM\r\n[TRADUTOR]\r\nVELOCIDADE=1\r\n", 5, speed2},
      {"[VERBIA]\r\nLEVIORA=sim\r\n[TRADUTOR]\r\nVELOCIDADE=1\r\n", 0, speed1},  // only SIM itself
  };
  speechfix::writeVoice();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.settings << " mode " << c.speedMode);
    ASSERT_TRUE(writeSettings(c.settings));
    startSpeech(c.speedMode, text(""));
    EXPECT_EQ(currentTuning(), c.expected);
    EXPECT_TRUE(diphoneIndexLoaded());
    endSpeech();
    EXPECT_FALSE(diphoneIndexLoaded());
  }
}

TEST_F(StartupTest, SpeedTwoFallsBackToDifones2WithItsOwnTuning) {
  speechfix::writeVoice({"DIFONES", "DIFONES2"});
  startSpeech(2, text(""));
  EXPECT_EQ(currentTuning(), (Tuning{"DIFONES2", 400, 1000, 0, false, false}));
  EXPECT_TRUE(diphoneIndexLoaded());
}

// The lines the user reads before the program ends: the exit hook shows them on standard error.
void printScreenAtExit() {
  for (int row = 1; row <= 5; ++row) fprintf(stderr, "[%s]\n", screenRow(row).c_str());
  fprintf(stderr, "heard: %s\n", speechfix::heardText().c_str());
}

void startAndFail(const std::vector<std::string>& databases, bool withRules, int speedMode) {
  speechfix::writeVoice(databases);
  if (!withRules) std::filesystem::remove(testDriveCPath("verbia/som/difones/regras.rgr"));
  installExitHook(printScreenAtExit);
  loadScript("key Enter");  // the user confirms
  startSpeech(speedMode, text(""));
  fprintf(stderr, "startSpeech returned\n");
}

// The two lines, then the file that could not be loaded, in Portuguese and in English; no voice can say
// them, so the alert tone follows, for a user who cannot read them.
std::string failureLines(int code, const char* database, const char* file) {
  std::string pattern = "\\[Erro de inicializa\xc3\xa7\xc3\xa3o: " + std::to_string(code) +
                        "\\]\n\\[Banco de dados de voz: " + database + "\\]\n";
  pattern += "\\[N\xc3\xa3o foi poss\xc3\xadvel carregar: c:[^]]*\\\\" + std::string(file) + "\\]\n";
  pattern += "\\[Could not load: c:[^]]*\\\\" + std::string(file) + "\\]\n\\[\\]\nheard: alert\n";
  return pattern;
}

TEST_F(StartupTest, AFailedLoadShowsTwoLinesAndTheFileWaitsForEnterAndEnds) {
  EXPECT_EXIT(startAndFail({"DIFONES"}, true, 2), testing::ExitedWithCode(0),
              failureLines(1, "DIFONES2", "DIFONES2\\.IND"));
  EXPECT_EXIT(startAndFail({"DIFONES2", "DIFONES3"}, true, 1), testing::ExitedWithCode(0),
              failureLines(1, "DIFONES", "DIFONES\\.IND"));
  // The database is there; the rules are not, and they are what is named.
  EXPECT_EXIT(startAndFail({"DIFONES", "DIFONES2", "DIFONES3"}, false, 2), testing::ExitedWithCode(0),
              failureLines(2, "DIFONES2", "regras\\.rgr"));
}

TEST_F(StartupTest, FoldersGetTheirBackslashAndTheMarkerIsRaised) {
  speechfix::writeVoice();
  struct Case {
    const char* settings;
    const char* directory;
    const char* sound;
    const char* letters;
  } cases[] = {
      {"", "", "", "c:\\verbia\\som\\letras\\"},
      // The synthesiser reads the same key and needs the folder to exist.
      {"[TRADUTOR]\r\nDIRLETRAS=c:\\verbia\\som\r\n", "c:\\prompts", "c:\\prompts\\", "c:\\verbia\\som\\"},
      {"[TRADUTOR]\r\nDIRLETRAS=c:\\verbia\\som\\\r\n", "c:\\prompts\\", "c:\\prompts\\", "c:\\verbia\\som\\"},
      {"[TRADUTOR]\r\nDIRLETRAS=\r\n", "x", "x\\", "\\"},
  };
  std::string marker = testDriveCPath("calaboca.$$$");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.settings);
    ASSERT_TRUE(writeSettings(c.settings));
    ASSERT_TRUE(writeDriveCFile("calaboca.$$$", "left by another program"));
    startSpeech(0, text(c.directory));
    EXPECT_EQ(str(soundDirectory()), c.sound);
    EXPECT_EQ(str(lettersDirectory()), c.letters);
    EXPECT_TRUE(std::filesystem::exists(marker));
    EXPECT_EQ(std::filesystem::file_size(marker), 0u);
    endSpeech();
  }
}

TEST_F(StartupTest, EndSpeechWaitsForSilenceAndARestartReadsTheSettingsAgain) {
  startVoice(0);
  playSamples(std::vector<uint8_t>(5000, 128).data(), 5000, 11025, 8, 1);
  endSpeech();
  EXPECT_FALSE(soundIsPlaying());
  EXPECT_FALSE(diphoneIndexLoaded());
  ASSERT_TRUE(writeSettings("[TRADUTOR]\r\nVELOCIDADE=5\r\n"));
  startSpeech(0, text(""));
  EXPECT_EQ(currentTuning(), speed5);
}

}  // namespace
