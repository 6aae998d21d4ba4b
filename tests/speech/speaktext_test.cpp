// Speaking text: how each kind of item is heard, in order, with its pauses; clicks for long runs of one
// symbol; the cut of long phrases; a key that stops it all.
#include "console/console.h"
#include "hosts/sim/sim.h"
#include "sound/sound.h"
#include "speech/speech.h"
#include "tests/speech/speechtest.h"
#include "tests/support/support.h"

namespace {

using SpeakTextTest = SpeechTest;
using speechfix::heardText;
using speechfix::join;
using speechfix::synthLabel;

std::string synth(const std::string& s) { return synthLabel(s); }

TEST_F(SpeakTextTest, EachItemIsHeardTheWayThatSuitsIt) {
  startVoice();
  std::string space = synth(" ");  // the blank appended to every text
  struct Case {
    std::string text;
    std::string heard;
  } cases[] = {
      {"Custa 100 reais.", join({synth("Custa "), "_cem", synth(" reais"), "_46"})},
      {"007", join({"_zero _zero _sete", space})},
      {"105", join({"_cento+_e+_cinco", space})},
      {"0.5", join({"_zero _46 _cinco", space})},
      {"123456", join({"_49 _50 _51 _52 _53 _54", space})},
      {"12345", join({"_doze+_mil+_trezent+_e+_quarent+_e+_cinco", space})},
      {"10-20", join({"_49 _48 _45 _50 _48", space})},
      {"-5", join({"_45 _cinco", space})},
      {"3,5", join({"_tres _44 _cinco", space})},
      {"3, 5", join({"_tres _44", space, "_cinco", space})},
      {"guarda-chuva", join({synth("guarda"), synth("chuva ")})},
      {"!!!!!!", join({"_33 _33 _33 _33 click click", space})},
      {"1.2.3.4.5.6", join({"_um _46 _dois _46 _tres _46 _quatro _46 _cinco click _seis", space})},
      {"", space},
      {"a\tb", join({synth("a"), synth("b ")})},  // a tab is silent
      {"#", join({"_35", space})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    speechfix::clearHeard();
    speakText(text(c.text));
    std::string expected = c.heard;
    EXPECT_EQ(heardText(), expected);
    EXPECT_FALSE(soundIsPlaying());
  }
}

TEST_F(SpeakTextTest, PausesFollowTheMarkAndOverlapItsRecording) {
  startVoice();
  struct Case {
    const char* text;
    uint64_t gap;  // ms from the mark's recording to the next sound
  } cases[] = {
      {"a. b", 400}, {"a, b", 200}, {"a; b", 300}, {"a:b", 300}, {"a(b", 300}, {"a)b", 300}, {"a.b", 0}, {"a,b", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    speechfix::clearHeard();
    speakText(text(c.text));
    std::vector<std::string> h = speechfix::heard();
    std::vector<uint64_t> t = speechfix::heardTimes();
    ASSERT_EQ(h.size(), 3u) << heardText();
    EXPECT_GE(t[2] - t[1], c.gap) << heardText();
    EXPECT_LE(t[2] - t[1], c.gap + 10) << heardText();
  }
}

TEST_F(SpeakTextTest, ALongPhraseIsCutAtTheFirstBlankFromItsSeventiethCharacter) {
  startVoice();
  std::string phrase(100, 'a');
  phrase[59] = ' ';
  phrase[74] = ' ';
  speakText(text(phrase));
  EXPECT_EQ(heardText(), join({synth(phrase.substr(0, 75)), synth(phrase.substr(75) + " ")}));

  // Without a blank from the 70th on, the whole run is one piece; 255 characters leave no room for
  // the appended blank.
  speechfix::clearHeard();
  std::string solid(255, 'e');
  speakText(text(solid));
  EXPECT_EQ(heardText(), synth(solid));
}

TEST_F(SpeakTextTest, AKeyStopsTheSoundLeavesTheRestUnspokenAndStaysWaiting) {
  startVoice();
  loadScript("wait 3\ntype q");  // the first look at the keys lets 1 ms pass
  speakText(text("1 2 3 4 5 6 7 8 9"));
  EXPECT_EQ(heardText(), "_um");
  EXPECT_EQ(speechfix::resets().size(), 1u);
  EXPECT_EQ(queuedKeyCount(), 1);
  EXPECT_EQ(readKey(), 'q');

  // Called with fileNoWait on, it leaves the waiting to its caller and gives the setting back as found.
  soundSettings().fileNoWait = true;
  speechfix::clearHeard();
  speakText(text("1"));
  EXPECT_TRUE(soundSettings().fileNoWait);
  soundSettings().fileNoWait = false;
  speakText(text("2"));
  EXPECT_FALSE(soundSettings().fileNoWait);
  EXPECT_FALSE(soundIsPlaying());
}

TEST_F(SpeakTextTest, ShowAndSpeakLineWritesTheTextThenEndsTheLine) {
  startVoice();
  showAndSpeakLine(text("Deseja quebra de linha ?(S/N)"));
  EXPECT_EQ(screenRow(1), "Deseja quebra de linha ?(S/N)");
  EXPECT_EQ(cursorRow(), 2);
  EXPECT_EQ(cursorColumn(), 1);
  EXPECT_EQ(heardText(),
            join({synth("Deseja quebra de linha "), "_63 _40", synth("S"), "_47", synth("N"), "_41", synth(" ")}));
}

}  // namespace
