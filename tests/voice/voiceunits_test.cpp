// Database names to what the voice builder asks espeak-ng for, the synthesiser's rebuilding of missing
// names, the database files, and the steady tails of the pieces.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "synth/synth.h"
#include "synth/voicetools.h"
#include "tools/voice/diphonefile.h"
#include "tools/voice/voicesignal.h"
#include "tools/voice/voiceunits.h"

namespace {

TEST(SpellUnit, GivesEspeakPhonemesWithTheStressOnTheVowel) {
  struct Case {
    const char* name;
    const char* phonemes;
    bool startsWithVowel, endsWithVowel;
  };
  const Case cases[] = {
      {"$KA", "k'a", false, true},    {"$ZACIRC", "z'&", false, true},   {"$ECIRC", "'e", true, true},
      {"$E", "'E", true, true},       {"$OCIRC", "'o", true, true},      {"$AWTIL", "'&U~", true, true},
      {"$OYTIL", "'o~j", true, true}, {"$EYCIRC", "'eI", true, true},    {"$AW", "'aU", true, true},
      {"$TCHI", "tS'i", false, true}, {"$DJITIL", "dZ'i~", false, true}, {"$RRA", "x'a", false, true},
      {"$NHU", "n^'u", false, true},  {"$LYA", "l^'a", false, true},     {"$XA", "S'a", false, true},
      {"$JE", "Z'E", false, true},    {"$RA", "*'a", false, true},       {"$KWA", "kw'a", false, true},
      {"$AL", "'al", true, false},    {"$S", "s", false, false},         {"$NN", "N", false, false},
      {"$KS", "ks", false, false},    {"$YCIRC", "'i", true, true},      {"$W", "'U", true, true},
  };
  for (const Case& c : cases) {
    UnitSpelling s;
    ASSERT_TRUE(spellUnit(c.name, s)) << c.name;
    EXPECT_EQ(s.phonemes, c.phonemes) << c.name;
    EXPECT_EQ(s.startsWithVowel, c.startsWithVowel) << c.name;
    EXPECT_EQ(s.endsWithVowel, c.endsWithVowel) << c.name;
  }
  for (const char* glide : {"$AW", "$AWTIL", "$EYCIRC", "$KAW"}) {
    UnitSpelling s;
    EXPECT_TRUE(spellUnit(glide, s) && s.endsWithGlide) << glide;
  }
  for (const char* bad : {"KA", "$", "$H", "$KCIRC", "$k", "_98"}) {
    UnitSpelling s;
    EXPECT_FALSE(spellUnit(bad, s)) << bad;
  }
}

// The source voice reads our own transcription, each symbol as the pieces are spoken, for the
// concatenation loss of tools/measure.
TEST(EspeakInput, SpeaksATranscriptionWordByWordWithItsStress) {
  struct Case {
    const char* transcription;
    const char* input;
  };
  const Case cases[] = {
      {"[a^/ m/O^/r][ s/e^/ nh/O^/r]", "[[&m'o* sen^'o*]]"},
      {"[ t/r/a/ b/A/ ly/u]", "[[t*ab'al^u]]"},
      {"[ n/A~w][ m/A~y][ p/O~y]", "[[n'&U~ m'&~j p'o~j]]"},
      {"[u/s][ /_b][ tch/I/ dj/i]", "[[us tS'idZi]]"},
      {"[ k/w/A/ z/i]", "[[kw'azi]]"},
  };
  for (const Case& c : cases) {
    std::string input;
    EXPECT_TRUE(espeakInputOfTranscription(c.transcription, input)) << c.transcription;
    EXPECT_EQ(input, c.input) << c.transcription;
  }
  std::string input;
  EXPECT_FALSE(espeakInputOfTranscription("[ h/A]", input));  // h is no sound of ours
}

TEST(RebuiltNames, FollowTheSynthesisersRebuildingRules) {
  struct Case {
    const char* name;
    std::vector<std::string> parts;
  };
  const Case cases[] = {
      {"$KAZA", {"$KAZ", "$A"}},
      {"$KAZACIRC", {"$KAZ", "$ACIRC"}},
      {"$KACIRC", {"$K", "$ACIRC"}},
      {"$KATIL", {"$KACIRC", "$NN"}},
      {"$KITIL", {"$KI", "$NN"}},
      {"$AWTIL", {"$AWCIRC", "$NN"}},
      {"$KAW", {"$KA", "$W"}},
      {"$KAZ", {}},
      {"$S", {}},
      {"$ACIRC", {}},  // shorter than 7: no rule applies, it stays silent
  };
  for (const Case& c : cases) EXPECT_EQ(rebuiltNames(c.name), c.parts) << c.name;
}

// What the synthesiser itself asks for in place of every missing name, with no database loaded (so
// every name is missing and its whole rebuilding is walked): each name the unit grammar asks for, at
// any depth, and the names its rebuilding then asks for one level down, in capitals as the index holds
// them.
struct Lookup {
  std::string name;  // in capitals
  LookupOutcome outcome;
  std::vector<std::string> parts;
};
struct {
  std::vector<Lookup> lookups;
  std::vector<size_t> lastAtDepth;  // index in lookups of the latest name told at each depth
} rebuilding;

std::string inCapitals(const ShortText& name) {
  std::string s(name.chars, static_cast<size_t>(name.length));
  for (char& c : s) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return s;
}

// A name is told before the names of its rebuilding, which come at the next depth.
void observeRebuilding(const ShortText& name, double, bool, int depth, LookupOutcome outcome) {
  const size_t d = static_cast<size_t>(depth);
  if (depth > 0 && d <= rebuilding.lastAtDepth.size()) {
    rebuilding.lookups[rebuilding.lastAtDepth[d - 1]].parts.push_back(inCapitals(name));
  }
  rebuilding.lookups.push_back({inCapitals(name), outcome, {}});
  rebuilding.lastAtDepth.resize(d + 1);
  rebuilding.lastAtDepth[d] = rebuilding.lookups.size() - 1;
}

void discardSamples(uint8_t*, uint16_t) {}
void speakGrammarUnit(const ShortText& transcription) { speakPhonetic(transcription, false); }

TEST(RebuiltNames, AreWhatTheSynthesiserAsksForInPlaceOfEachMissingName) {
  resetSynthDefaults();
  setSampleSink(discardSamples);
  setLookupObserver(observeRebuilding);
  visitUnitGrammar(speakGrammarUnit);
  setLookupObserver(nullptr);
  setSampleSink(nullptr);

  std::set<std::string> checked;
  int rebuilt = 0;
  for (const Lookup& l : rebuilding.lookups) {
    if (l.name[0] == '_' || !checked.insert(l.name).second) continue;  // recordings are not built
    EXPECT_EQ(rebuiltNames(l.name), l.parts) << l.name;
    if (l.outcome == LookupOutcome::missing) ++rebuilt;
  }
  EXPECT_GT(checked.size(), 1000u);
  EXPECT_GT(rebuilt, 500);
}

TEST(StandardUnits, AreSpellableAndFitTheIndex) {
  std::vector<std::string> names = standardUnitNames();
  EXPECT_LE(names.size(), largestDiphoneCount);
  for (const std::string& n : names) {
    UnitSpelling s;
    EXPECT_TRUE(spellUnit(n, s)) << n;
    EXPECT_LE(n.size(), diphoneNameBytes) << n;
  }
}

std::string tempBase() {
  std::random_device seed;
  auto dir = std::filesystem::temp_directory_path() / ("verbia-voice-db-" + std::to_string(seed()));
  std::filesystem::create_directories(dir);
  return (dir / "T").string();
}

TEST(DiphoneFile, WritesSortedRecordsThatReadBack) {
  std::string base = tempBase();
  std::vector<DiphonePiece> pieces = {{"$KA", {1, 2, 3}}, {"$A", {9}}, {"$KAZ", {4, 5}}, {"$B", {}}};
  ASSERT_EQ(writeDiphoneDatabase(base, pieces), diphoneOk);
  EXPECT_EQ(std::filesystem::file_size(base + ".IND"), 4u * diphoneRecordBytes);
  std::vector<DiphoneEntry> entries;
  size_t dataBytes = 0;
  ASSERT_EQ(readDiphoneIndex(base, entries, dataBytes), diphoneOk);
  ASSERT_EQ(entries.size(), 4u);
  EXPECT_EQ(dataBytes, 6u);
  const char* order[] = {"$A", "$B", "$KA", "$KAZ"};  // a name that begins a longer one comes first
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(entries[i].name, order[i]);
  std::vector<uint8_t> samples;
  ASSERT_TRUE(readDiphoneSamples(base, entries[3], samples));
  EXPECT_EQ(samples, (std::vector<uint8_t>{4, 5}));
}

TEST(DiphoneFile, RefusesWhatTheSynthesiserCouldNotUse) {
  std::string base = tempBase();
  struct Case {
    const char* what;
    std::vector<DiphonePiece> pieces;
    DiphoneFileResult expected;
  };
  std::vector<Case> cases = {
      {"small letters", {{"$ka", {1}}}, diphoneBadPiece},
      {"nine characters", {{"$KAZACIRC", {1}}}, diphoneBadPiece},
      {"32768 samples", {{"$A", std::vector<uint8_t>(32768, 128)}}, diphoneBadPiece},
      {"twice the same", {{"$A", {1}}, {"$A", {2}}}, diphoneDuplicate},
  };
  std::vector<DiphonePiece> many;
  for (size_t i = 0; i <= largestDiphoneCount; ++i) many.push_back({std::string("$").append(std::to_string(i)), {}});
  cases.push_back({"4370 records", many, diphoneTooMany});
  for (Case& c : cases) EXPECT_EQ(writeDiphoneDatabase(base, c.pieces), c.expected) << c.what;
}

TEST(ExtendSteadily, AddsWholeCyclesOfTheLastPeriodOrNoise) {
  // A voice-like wave with a period of 101 samples.
  std::vector<float> voiced;
  for (int i = 0; i < 1500; ++i) {
    double t = 2 * 3.14159265358979 * i / 101.0;
    voiced.push_back(static_cast<float>(0.3 * std::sin(t) + 0.15 * std::sin(2 * t + 0.7) + 0.05 * std::sin(5 * t)));
  }
  std::vector<float> x = voiced;
  extendSteadily(x, 400, 100);
  // The end is cut back to a period start (within the last two periods), then at least 400 samples of
  // 100-sample cycles follow, each starting and ending where the wave is near zero.
  ASSERT_GE(x.size(), voiced.size() - 2 * 101 + 400);
  for (size_t k = 1; k <= 300; ++k) EXPECT_EQ(x[x.size() - k], x[x.size() - k - 100]) << k;
  EXPECT_LT(std::fabs(x[x.size() - 100]), 0.05f);
  EXPECT_LT(std::fabs(x[x.size() - 100 - 1]), 0.05f);

  std::mt19937 random(7);
  std::uniform_real_distribution<float> uniform(-0.1f, 0.1f);
  std::vector<float> noise(1500);
  for (float& v : noise) v = uniform(random);
  std::vector<float> y = noise;
  extendSteadily(y, 400, 100);
  EXPECT_GE(y.size(), noise.size() + 400);
  double energy = 0;
  for (size_t i = noise.size(); i < y.size(); ++i) energy += y[i] * y[i];
  EXPECT_GT(std::sqrt(energy / static_cast<double>(y.size() - noise.size())), 0.03);  // sound, not silence
}

}  // namespace

TEST(PeriodStartBefore, CutsInTheQuietPartOfAPeriodNotOnItsSteepRise) {
  // A voiced sound of 100-sample periods: a steep pulse into the main peak, ringing, then a quiet closed
  // phase. Two pieces cut on the rise meet with a step of a third of full scale; in the quiet part
  // they meet where both are near zero and flat.
  std::vector<float> x(2000);
  for (size_t i = 0; i < x.size(); ++i) {
    const double pi = 3.14159265358979;
    double t = static_cast<double>(i % 100);
    double v = 0.004 * std::sin(2 * pi * t / 40.0);                                    // closed phase
    if (t >= 40 && t <= 60) v = -0.3 * std::sin(pi / 2 * (t - 40) / 20);               // opening dip
    if (t > 60) v = 0.6 * std::exp(-(t - 62) / 6) * std::cos(2 * pi * (t - 62) / 12);  // rise and ringing
    x[i] = static_cast<float>(v);
  }
  for (size_t position : {900u, 1234u, 1777u}) {
    size_t start = periodStartBefore(x, position);
    ASSERT_LE(start, position);
    EXPECT_GT(start + 200, position) << position;
    EXPECT_LT(std::fabs(x[start]), 0.02f) << position;
    EXPECT_LT(std::fabs(x[start - 1]), 0.02f) << position;
    EXPECT_LT(std::fabs(x[start] - x[start - 1]), 0.01f) << position;
  }
}
