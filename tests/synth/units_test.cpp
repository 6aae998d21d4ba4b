// Transcriptions to the names the synthesiser asks for: one table over small databases made here,
// recording each name asked for with its factor, its whole flag and what became of it.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>

#include "synth/synth.h"
#include "tests/synth/synthfixture.h"

namespace {

std::string& trace() {
  static std::string t;
  return t;
}

// name*factor, "!" when whole, then "?" missing (rebuilt next), "~" noise, "-" silent.
void record(const ShortText& name, double factor, bool whole, int, LookupOutcome outcome) {
  char line[320];
  std::snprintf(line, sizeof line, "%s*%g%s%s", name.chars, factor, whole ? "!" : "",
                outcome == LookupOutcome::found     ? ""
                : outcome == LookupOutcome::missing ? "?"
                : outcome == LookupOutcome::noise   ? "~"
                                                    : "-");
  if (!trace().empty()) trace() += " ";
  trace() += line;
}

struct UnitsTest : ::testing::Test {
  void SetUp() override {
    resetSynthDefaults();
    writeSettings("");
    writeRulesAndExceptions();
    captureFlushes();
    setLookupObserver(record);
  }
  void TearDown() override {
    setLookupObserver(nullptr);
    setSampleSink(nullptr);
    freeSpeechData();
  }
  // Loads a database holding exactly these names (1000 samples each) and speaks the transcription.
  std::string speak(const char* transcription, const std::string& names, bool keepPunctuation = false) {
    std::vector<FixturePiece> pieces;
    std::istringstream in(names);
    std::string name;
    while (in >> name) pieces.push_back({name, 1000});
    writeDatabase("DIFONES2", pieces);
    freeSpeechData();
    EXPECT_EQ(loadSpeechData(), 0);
    trace().clear();
    capturedSound() = CapturedSound{};
    speakPhonetic(shortText(transcription), keepPunctuation);
    return trace();
  }
};

}  // namespace

TEST_F(UnitsTest, NamesAskedForTranscriptions) {
  writeRecording("_98", 10, 1);
  struct Case {
    const char* transcription;
    const char* database;
    const char* expected;
  } cases[] = {
      {"[kaza]", "$KAZA", "$kaza*1"},
      {"[ka za]", "$KA $ZA", "$ka*1 $za*1"},
      {"[ /_b]", "", "_98*1"},
      {"[ka/za]", "$KAZA", "$kaza*1"},
      // consonant clusters, final consonants, rr, final s
      {"[bra]", "$B $RA", "$b*1 $ra*1"},
      {"[kal]", "$KA $L", "$ka*1 $l*1"},
      {"[karr]", "$KA $RR", "$ka*1 $rr*1"},
      {"[as]", "$A $S", "$a*0.5 $s*1"},
      {"[bray]", "$B $RA $AY", "$b*1 $ra*0.4 $ay*1"},
      {"[tchi nha djA]", "$TCHI $NHA $DJA", "$tchi*1 $nha*1 $djA*1!"},
      // glides and vowel marks
      {"[kaw]", "$KA $AW", "$ka*0.4 $aw*1"},
      {"[ka~w]", "$KACIRC $AWTIL", "$kaCIRC*0.4 $awTIL*1"},
      {"[ka^y]", "$KACIRC $AYCIRC", "$kaCIRC*0.4 $ayCIRC*1"},
      {"[a~w]", "$AWTIL", "$awTIL*1"},
      {"[~w]", "$W", "$w*1"},
      // a stressed vowel keeps its group whole, and only its group
      {"[kA ka]", "$KA", "$kA*1! $ka*1"},
      // rebuilding missing names
      {"[kaza]", "$KAZ $A", "$kaza*1? $kaz*0.9 $a*1"},
      {"[kaza]", "$A", "$kaza*1? $kaz*0.9- $a*1"},
      {"[a~]", "$ACIRC $NN", "$aTIL*1? $aCIRC*0.9! $nn*0.9"},
      {"[i~]", "$I $NN", "$iTIL*1? $i*0.9 $nn*0.9"},
      {"[ka^]", "$ACIRC", "$kaCIRC*1? $k*0.9~ $aCIRC*1"},
      {"[ka^]", "$K $ACIRC", "$kaCIRC*1? $k*0.9 $aCIRC*1"},
      {"[kaza]", "", "$kaza*1? $kaz*0.9- $a*1~"},
      {"[kA~]", "$ACIRC $NN", "$kATIL*1!? $kACIRC*0.9!? $k*0.81!~ $ACIRC*0.9! $nn*0.9"},
      // punctuation, the vertical bar, a lone "_"
      {"[ /_,]", "", ""},
      {"[ka _", "$KA", "$ka*1"},
      {"[|]", "", "_TRACO*1? _124*1-"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(speak(c.transcription, c.database), c.expected) << c.transcription;
  }
  EXPECT_EQ(speak("[ /_,]", "", true), "_44*1-");
  writeRecording("_TRACO", 10, 1);
  EXPECT_EQ(speak("[|]", ""), "_TRACO*1");
}

TEST_F(UnitsTest, PausesFollowUnitsNotEndedByASpace) {
  // With cut 400: each 1000-sample piece gives 600, and the word pause is 100 samples.
  struct Case {
    const char* transcription;
    int samples;
  } cases[] = {
      {"[kaza]", 600 + 100},
      {"[ka za]", 600 + 600 + 100},
      {"[ /_,]", 6000 + 100},
      {"[ /_.]", 10000 + 100},
      {"[ /_;]", 8000 + 100},
      {"[ /_:]", 10000 + 100},
      {"[ka][za]", 600 + 100 + 600 + 100},
  };
  for (const Case& c : cases) {
    speak(c.transcription, "$KAZA $KA $ZA $KAZAKAZA $KAZAKAZAK");
    EXPECT_EQ(static_cast<int>(capturedSound().samples.size()), c.samples) << c.transcription;
    EXPECT_EQ(blockFill(), 0);
  }
}

TEST_F(UnitsTest, ASlashEndsOnlyAUnitOfNineCharactersOrMore) {
  struct Case {
    const char* transcription;
    const char* units;  // each unit, then "." when a space ended it
  } cases[] = {
      {"[kazakazak/za]", "kazakazak za"},
      {"[kazakaza/za]", "kazakazaza"},
      {"[ka/za ka]", "kaza. ka"},
      {"[ /_b]", ". _b"},
      {"[a_", "a_"},  // a "_" at the very end takes nothing after it
  };
  for (const Case& c : cases) {
    beginTranscription(shortText(c.transcription), false);
    std::string got;
    while (!transcriptionDone()) {
      ShortText unit = nextUnit();
      if (!got.empty()) got += " ";
      got += unit.chars;
      if (lastUnitEndedBySpace()) got += ".";
    }
    EXPECT_EQ(got, c.units) << c.transcription;
  }
}

TEST_F(UnitsTest, PositionsFrom254OnAreNeverPartOfAUnit) {
  std::string text(253, ' ');
  text += "ka";  // "k" at 254, "a" at 255
  EXPECT_EQ(speak(text.c_str(), "$K $KA $A"), "");
  text = std::string(251, ' ') + "[ka]";  // "[" at 252, "k" 253, "a" 254, "]" 255
  EXPECT_EQ(speak(text.c_str(), "$K $KA $A"), "$k*1");
}
