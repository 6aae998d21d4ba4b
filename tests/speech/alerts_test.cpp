// What only the screen showed, heard: the alert tone, a message box spoken (the fatal run-time error as
// recorded words, any other text synthesised) and repeated until Enter, the tone alone where speech
// cannot be trusted, and the final wait said on a host whose window closes by a key.
#include <cmath>
#include <cstdio>
#include <string>

#include "common/programend.h"
#include "console/console.h"
#include "hosts/sim/sim.h"
#include "platform/host.h"
#include "platform/platform.h"
#include "sound/sound.h"
#include "speech/speech.h"
#include "speech/speechinternal.h"
#include "tests/speech/speechtest.h"
#include "tests/support/support.h"

namespace {

using AlertsTest = SpeechTest;
using testing::ExitedWithCode;

// Zero crossings of a note, around the rest level, as a frequency.
double noteHz(const std::vector<uint8_t>& samples, int from, int count) {
  int crossings = 0;
  for (int i = from + 1; i < from + count; ++i) {
    if ((samples[i - 1] < 128) != (samples[i] < 128)) ++crossings;
  }
  return crossings / 2.0 / (count / 11025.0);
}

TEST_F(AlertsTest, TheToneIsThreeFallingNotesAtEverySpeed) {
  for (bool fastest : {false, true}) {
    SCOPED_TRACE(fastest ? "speed 5's rate and period dropping on" : "plain");
    soundSettings().raiseRate = fastest;
    soundSettings().compressPeriods = fastest;
    speechfix::clearHeard();
    simClearTrace();
    playAlertTone();
    ASSERT_EQ(speechfix::heardText(), "alert");
    const std::vector<uint8_t> tone = speechfix::heardBytes()[0];
    const double expected[] = {880, 660, 440};
    for (int n = 0; n < alertNotes; ++n) {
      int start = n * (alertNoteSamples + alertGapSamples);
      EXPECT_NEAR(noteHz(tone, start, alertNoteSamples), expected[n], expected[n] * 0.03) << "note " << n;
      for (int i = start + alertNoteSamples; i < start + alertNoteSamples + alertGapSamples; ++i) {
        ASSERT_EQ(tone[i], 128) << "the gap after note " << n;
      }
    }
    EXPECT_TRUE(traceHas("wave-open 11025 8 1")) << traceText();
    EXPECT_EQ(soundSettings().raiseRate, fastest) << "the settings are given back";
  }
}

// What was heard and which box was shown, at the program's end.
void printHeardAtExit() { std::fprintf(stderr, "heard: %s\n", speechfix::heardText().c_str()); }

void fatalWithScript(const std::string& script, bool voice) {
  if (voice) {
    speechfix::writeVoice();
    startSpeech(2, text(speechfix::generatorPrompts));
    speechfix::clearHeard();
  }
  installExitHook(printHeardAtExit);
  loadScript(script);
  fatalRuntimeError(errorDiskWrite, "writeTextTo");
}

const std::string said = "alert _ERREXEC _cento\\+_e\\+_um _ERR101 _ERRFIM _TECLENT";  // a regular expression

TEST_F(AlertsTest, AFatalErrorIsSpokenAndRepeatedUntilEnter) {
  // Recorded words, the number as number words, what it means; again for a key that is not Enter; the
  // box's Enter (the sim host's own once the script is done) ends the program with the error's number.
  EXPECT_EXIT(fatalWithScript("key Space\nkey Ctrl+Enter\nkey F1\n", true), ExitedWithCode(101),
              "heard: " + said + " " + said + " " + said + " " + said + "\n$");
  // A key while it speaks cuts it short, and it starts again.
  EXPECT_EXIT(fatalWithScript("wait 50\nkey Space\n", true), ExitedWithCode(101), "heard: alert " + said + "\n$");
  // Without speech data (a failed or half-done start) the tone alone, repeated all the same.
  EXPECT_EXIT(fatalWithScript("key Space\n", false), ExitedWithCode(101), "heard: alert alert\n$");
  // Ctrl+Break or the window closed while the box is up: the error's number still.
  EXPECT_EXIT(fatalWithScript("key Ctrl+Break\n", true), ExitedWithCode(101), "heard: " + said + "\n$");
  EXPECT_EXIT(fatalWithScript("close\n", true), ExitedWithCode(101), "heard: " + said + "\n$");
}

// An error raised from inside the box's own voice (its recordings could not be read): the second box
// gets the tone alone, and the program ends with the second error, without a loop.
void failOnTheFirstWord(const std::string& label) {
  if (label == "_ERREXEC") fatalRuntimeError(errorDiskRead, "playWavFile");
}

TEST_F(AlertsTest, AnErrorWhileTheBoxIsSpokenFallsBackToTheTone) {
  EXPECT_EXIT(
      {
        speechfix::setHeardHook(failOnTheFirstWord);
        fatalWithScript("", true);
      },
      ExitedWithCode(100), "heard: alert _ERREXEC alert\n$");
}

TEST_F(AlertsTest, AnyOtherBoxIsSynthesisedAndThenTheProgramGoesOn) {
  startVoice();
  const std::string words = speechfix::synthLabel("Aviso");
  speechfix::typeAhead("x\r");  // typed before the box: answers nothing
  loadScript("key Space\nkey Enter\n");
  MessageBox(0, "Aviso", nullptr, MB_OK);
  EXPECT_EQ(speechfix::heardText(), speechfix::join({"alert", words, "_TECLENT", "alert", words, "_TECLENT"}));
  EXPECT_EQ(queuedKeyCount(), 0) << "nothing typed for the box reaches the program";
  EXPECT_EQ(simPendingEvents(), 0);
}

// The final wait after Ctrl+Break on a host without a close button: the last row says how to close,
// and the voice says it once.
void reportEndAtExit() {
  std::fprintf(stderr, "row 25: %s\nheard: %s\n", screenRow(25).c_str(), speechfix::heardText().c_str());
}

void breakWithCloseKey(uint8_t closeKey) {
  static HostBootstrap host = simHost;
  host.closeKey = closeKey;
  platformStart(&host);
  resetConsoleForTest();
  installExitHook(reportEndAtExit);  // before the console's own, so it reports after the final wait
  initConsole();
  resetSpeechDefaults();
  createConsoleWindow();
  speechfix::writeVoice();
  startSpeech(2, text(speechfix::generatorPrompts));
  speechfix::clearHeard();
  loadScript("type a\nkey Ctrl+Break\nwait 5000\nclose\n");
  for (;;) readKey();
}

TEST_F(AlertsTest, TheFinalWaitOfATerminalIsShownOnTheLastRowAndSaid) {
  EXPECT_EXIT(breakWithCloseKey(17), ExitedWithCode(255),
              "row 25: Programa terminado. Para fechar, tecle Ctrl\\+Q.\nheard: _FIMPROG _FECHAR _17\n$");
  // A window with a close button of its own: the title is what changes, as before.
  EXPECT_EXIT(breakWithCloseKey(0), ExitedWithCode(255), "row 25: \nheard: \n$");
}

}  // namespace
