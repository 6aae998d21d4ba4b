// The staged diphone databases: well-formed indexes the synthesiser can search, every unit its
// rebuilding falls back on, pieces at a flat pitch whose ends carry the steady sound the speeds cut, an
// even level, and five speeds that come out in order.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tools/voice/diphonefile.h"
#include "tools/voice/voicesignal.h"
#include "tools/voice/voiceunits.h"

namespace {

const std::string difonesDirectory = std::string(VERBIA_STAGE_DIR) + "/verbia/som/difones/";

struct Database {
  const char* name;
  size_t largestCut;  // the largest cut of the speeds that play it
};
const Database databases[] = {{"DIFONES", 1000}, {"DIFONES2", 200}, {"DIFONES3", 400}};

struct Loaded {
  DiphoneFileResult result;
  std::vector<DiphoneEntry> entries;
  size_t dataBytes;
};
Loaded load(const char* database) {
  Loaded l;
  l.result = readDiphoneIndex(difonesDirectory + database, l.entries, l.dataBytes);
  return l;
}

std::vector<float> piece(const char* database, const DiphoneEntry& e) {
  std::vector<uint8_t> s;
  EXPECT_TRUE(readDiphoneSamples(difonesDirectory + database, e, s)) << e.name;
  std::vector<float> x(s.size());
  for (size_t i = 0; i < s.size(); ++i) x[i] = (static_cast<float>(s[i]) - 128.0f) / 128.0f;
  return x;
}

const DiphoneEntry* find(const Loaded& l, const std::string& name) {
  for (const DiphoneEntry& e : l.entries)
    if (e.name == name) return &e;
  return nullptr;
}

TEST(Diphones, IndexesAreSortedCapitalNamesInsideTheirDataFiles) {
  for (const Database& db : databases) {
    Loaded l = load(db.name);
    ASSERT_EQ(l.result, diphoneOk) << difonesDirectory << db.name << " (build the target verbia_stage_voice)";
    ASSERT_FALSE(l.entries.empty()) << db.name;
    EXPECT_LE(l.entries.size(), largestDiphoneCount) << db.name;
    for (size_t i = 0; i < l.entries.size(); ++i) {
      const DiphoneEntry& e = l.entries[i];
      EXPECT_TRUE(e.name.size() >= 2 && e.name.size() <= diphoneNameBytes && e.name[0] == '$')
          << db.name << " " << e.name;
      EXPECT_EQ(e.name.find_first_of("abcdefghijklmnopqrstuvwxyz"), std::string::npos) << e.name;
      if (i > 0) {
        EXPECT_LT(l.entries[i - 1].name, e.name) << db.name << ": order or duplicate at " << e.name;
      }
      EXPECT_GT(e.size, 0u) << e.name;
      EXPECT_LT(e.size, 32768u) << e.name;
      EXPECT_LE(static_cast<size_t>(e.offset) + e.size, l.dataBytes) << db.name << " " << e.name;
    }
  }
}

TEST(Diphones, HoldEveryUnitTheRebuildingFallsBackOn) {
  for (const Database& db : databases) {
    Loaded l = load(db.name);
    for (const std::string& name : standardUnitNames())
      EXPECT_NE(find(l, name), nullptr) << db.name << " lacks " << name;
  }
}

TEST(Diphones, PiecesEndInSteadyWholePeriodsForTheCutAtAFlatPitch) {
  for (const Database& db : databases) {
    Loaded l = load(db.name);
    size_t tailed = 0, voiced = 0, vowelEnded = 0;
    for (const DiphoneEntry& e : l.entries) {
      std::vector<float> x = piece(db.name, e);
      // The pitch where the piece is loudest: 80 to 130 samples, what the period dropping needs.
      size_t loudest = 0;
      for (size_t i = 0; i < x.size(); ++i)
        if (std::fabs(x[i]) > std::fabs(x[loudest])) loudest = i;
      size_t period = pitchPeriodAt(x, loudest);
      if (period != 0) {
        ++voiced;
        EXPECT_GE(period, 80u) << db.name << " " << e.name;
        EXPECT_LE(period, 130u) << db.name << " " << e.name;
      }
      // Names of more than 2 characters are cut from their end. A voiced end must lose nothing but
      // copies of one 100-sample period (the cuts are multiples of 100, so what is left ends where a
      // period ends), and all but a few of the pieces that end in a vowel end voiced; a noise end must at
      // least have the sound to lose.
      if (e.name.size() <= 2) continue;
      const std::string& n = e.name;
      bool vowelEnd = std::string("AEIOUWY").find(n.back()) != std::string::npos ||
                      n.compare(n.size() - 3, 3, "TIL") == 0 ||
                      (n.size() > 4 && n.compare(n.size() - 4, 4, "CIRC") == 0);
      if (vowelEnd) ++vowelEnded;
      auto repeatsFor = [&](size_t samples) {
        for (size_t k = 1; k + 100 <= samples; ++k)
          if (x[x.size() - k] != x[x.size() - k - 100]) return false;
        return true;
      };
      ASSERT_GE(x.size(), 200u) << db.name << " " << e.name;
      if (repeatsFor(200)) {
        tailed += vowelEnd;
        EXPECT_TRUE(x.size() >= db.largestCut + 100 && repeatsFor(db.largestCut)) << db.name << " " << e.name;
      } else {
        EXPECT_GE(x.size(), db.largestCut + 300) << db.name << " " << e.name;
      }
    }
    EXPECT_GT(tailed, vowelEnded * 98 / 100) << db.name;
    EXPECT_GT(voiced, l.entries.size() * 8 / 10) << db.name;
  }
}

TEST(Diphones, VowelsAreEquallyLoudInEveryDatabase) {
  std::vector<double> levels;
  for (const Database& db : databases) {
    Loaded l = load(db.name);
    for (const char* vowel : {"$A", "$ACIRC", "$E", "$ECIRC", "$I", "$O", "$OCIRC", "$U"}) {
      const DiphoneEntry* e = find(l, vowel);
      ASSERT_NE(e, nullptr) << db.name << " " << vowel;
      std::vector<float> x = piece(db.name, *e);
      SpeechMeasure m;
      measureSpeech(x.data(), x.size(), m);
      levels.push_back(rmsDb(m.activeRms));
    }
  }
  std::sort(levels.begin(), levels.end());
  EXPECT_LE(levels.back() - levels.front(), 4.0) << levels.front() << " to " << levels.back() << " dB";
}

// A name whose sound has no vowel: a coda, the first consonant of a cluster, a run of consonants.
bool consonantAlone(const std::string& name) {
  UnitSpelling s;
  return spellUnit(name, s) && s.firstVowel[0] == '\0';
}

// The spectrum of the first 40 ms of samples (zeros past their end), against the loudest band of a
// reference for its floor.
MelCepstrum openingCepstrum(const std::vector<float>& x, const double reference[melBands]) {
  constexpr size_t openingSamples = 441;
  std::vector<float> frame(openingSamples, 0.0f);
  std::copy(x.begin(), x.begin() + static_cast<std::ptrdiff_t>(std::min(x.size(), openingSamples)), frame.begin());
  double energies[melBands];
  melBandEnergies(frame.data(), openingSamples, energies);
  double loudest = *std::max_element(reference, reference + melBands);
  return melCepstrum(energies, loudest * 1e-6);
}

// Every consonant alone is recorded after a stressed [a]. The pieces once opened with 25 to 85 ms of
// it, heard as an [a] before every coda ("os" as "as"): the opening 40 ms of those pieces lay 2 to 9 dB
// from the steady [a] of $A, while the [a] at the end of each consonant + a piece lies within 19 dB of
// it and a consonant's own sound 38 dB or more away. An opening 25 dB or more away holds no [a].
TEST(Diphones, ConsonantsAloneOpenWithTheirOwnSoundNotTheCarriersVowel) {
  constexpr double farFromTheVowelDb = 25.0;
  for (const Database& db : databases) {
    Loaded l = load(db.name);
    const DiphoneEntry* a = find(l, "$A");
    ASSERT_NE(a, nullptr) << db.name;
    std::vector<float> vowel = piece(db.name, *a);
    ASSERT_GT(vowel.size(), 1000u) << db.name;
    std::vector<float> middle(vowel.begin() + static_cast<std::ptrdiff_t>(vowel.size() / 2 - 220),
                              vowel.begin() + static_cast<std::ptrdiff_t>(vowel.size() / 2 + 221));
    double reference[melBands];
    melBandEnergies(middle.data(), middle.size(), reference);
    MelCepstrum steady = openingCepstrum(middle, reference);
    size_t checked = 0;
    for (const DiphoneEntry& e : l.entries) {
      if (!consonantAlone(e.name)) continue;
      ++checked;
      double distance = cepstralDistanceDb(openingCepstrum(piece(db.name, e), reference), steady);
      EXPECT_GE(distance, farFromTheVowelDb) << db.name << " " << e.name << " opens like the carrier's [a]";
    }
    EXPECT_GT(checked, 20u) << db.name;
  }
}

// A voiceless stop alone (p, t, k, the affricate tch, and ks) is one silent closure and its release; a
// voiced one (b, d, g, dj) closes with its voice on and holds no silent closure at all. The pieces once
// carried the carrier's "t" too: a second closure and burst.
TEST(Diphones, StopsAloneHoldOneClosureAndOneRelease) {
  auto closures = [](const std::vector<float>& x) {
    constexpr size_t frame = 55;  // 5 ms
    auto level = [&](size_t f) {
      double e = 0;
      for (size_t i = f; i < f + frame; ++i) e += x[i] * x[i];
      return std::sqrt(e / frame);
    };
    int count = 0, silentRun = 0;
    for (size_t f = 0; f + frame <= x.size(); f += frame) {
      double r = level(f);
      if (r < 0.004) {  // -48 dB: under one 8-bit step, a closure
        ++silentRun;
      } else {
        if (r >= 0.01 && silentRun >= 2) ++count;  // 10 ms of closure, then a release at -40 dB or more
        if (r >= 0.01) silentRun = 0;
      }
    }
    return count;
  };
  for (const Database& db : databases) {
    Loaded l = load(db.name);
    for (const char* stop : {"$P", "$T", "$K", "$TCH", "$KS", "$B", "$D", "$G", "$DJ"}) {
      const DiphoneEntry* e = find(l, stop);
      ASSERT_NE(e, nullptr) << db.name << " " << stop;
      bool voiced = std::string("BDG").find(stop[1]) != std::string::npos;
      EXPECT_EQ(closures(piece(db.name, *e)), voiced ? 0 : 1) << db.name << " " << stop;
    }
  }
}

// A word of a lone vowel ("é", "e", "o") is one piece played whole, and "os", "es" play it at half its
// length: at least 90 ms, so that the word is heard and not a blip.
TEST(Diphones, LoneVowelsLastLongEnoughToBeHeardAsWords) {
  for (const Database& db : databases) {
    Loaded l = load(db.name);
    for (const char* vowel : {"$A", "$E", "$I", "$O", "$U"}) {
      const DiphoneEntry* e = find(l, vowel);
      ASSERT_NE(e, nullptr) << db.name << " " << vowel;
      EXPECT_GE(e->size, 993u) << db.name << " " << vowel << ": " << e->size * 1000 / 11025 << " ms";
    }
  }
}

// The sound output's period dropping (speeds 4 and 5): keeps one pitch period of every two.
size_t droppedPeriodsLength(std::vector<uint8_t>& b) {
  const size_t n = b.size();
  if (n < 1000) return n;
  auto greatest = [&](size_t from, size_t to, size_t none) {
    size_t at = none;
    bool any = false;
    for (size_t i = from; i <= to && i < n; ++i)
      if (b[i] > 0 && (!any || b[i] > b[at])) {
        at = i;
        any = true;
      }
    return at;
  };
  size_t p = greatest(200, 330, 200);
  size_t read = p, write = p;
  while (read + 260 < n) {
    size_t a = greatest(read + 80, read + 130, read);
    size_t c = greatest(a + 80, a + 130, a);
    if (c <= read) c = read + 1;  // always advance
    for (size_t i = a; i <= c; ++i) b[write++] = b[i];
    read = c;
  }
  while (read < n && write < n && std::abs(b[write] - 128) > 20) b[write++] = b[read++];
  return write;
}

TEST(Diphones, SpeedOneIsSlowestAndSpeedFiveFastest) {
  // "o rato roeu a roupa do rei de roma" as the synthesiser takes it from our rules: name, played
  // whole (its group holds the stressed vowel), length factor.
  struct Taken {
    const char* name;
    bool whole;
    double factor;
  };
  const Taken sentence[] = {{"$U", false, 1},        {"$RRA", true, 1},       {"$TU", false, 1},
                            {"$RROCIRC", false, 1},  {"$EWCIRC", true, 1},    {"$ACIRC", false, 1},
                            {"$RROCIRC", true, 0.4}, {"$OWCIRC", true, 1},    {"$PACIRC", false, 1},
                            {"$DU", false, 1},       {"$RRECIRC", true, 0.4}, {"$EYCIRC", true, 1},
                            {"$DJI", false, 1},      {"$RROCIRC", true, 1},   {"$MACIRC", false, 1}};
  constexpr size_t words = 9;
  struct Speed {
    const char* database;
    int cut, minKeep, wordPause;
    bool compress, raise;
  };
  // Speed 3 with no CORTEFON, SOBRAFON and INTERPAL in the settings.
  const Speed speeds[] = {{"DIFONES", 1000, 1000, 100, false, false},
                          {"DIFONES3", 400, 1000, 0, false, false},
                          {"DIFONES2", 0, 0, 0, false, false},
                          {"DIFONES2", 200, 0, 0, true, false},
                          {"DIFONES", 200, 0, 0, true, true}};
  double seconds[5];
  for (int s = 0; s < 5; ++s) {
    const Speed& sp = speeds[s];
    Loaded l = load(sp.database);
    std::vector<uint8_t> block;
    for (const Taken& t : sentence) {
      const DiphoneEntry* e = find(l, t.name);
      ASSERT_NE(e, nullptr) << sp.database << " " << t.name;
      long n = e->size;
      if (!t.whole && std::string(t.name).size() > 2) {
        n = e->size - sp.cut;
        if (n < sp.minKeep) n = e->size < sp.minKeep ? e->size : sp.minKeep;
      }
      n = static_cast<long>(n * t.factor);
      std::vector<uint8_t> samples;
      ASSERT_TRUE(readDiphoneSamples(difonesDirectory + sp.database, *e, samples));
      block.insert(block.end(), samples.begin(), samples.begin() + n);
    }
    block.insert(block.end(), words * static_cast<size_t>(sp.wordPause), 128);
    size_t length = block.size();
    if (sp.compress) {
      length = 0;
      for (size_t at = 0; at < block.size(); at += 8192) {
        std::vector<uint8_t> part(block.begin() + at, block.begin() + std::min(block.size(), at + 8192));
        length += droppedPeriodsLength(part);
      }
    }
    seconds[s] = length / (11025.0 * (sp.raise ? 1.5 : 1.0));
  }
  for (int s = 1; s < 5; ++s)
    EXPECT_LT(seconds[s], seconds[s - 1])
        << "speed " << s + 1 << " takes " << seconds[s] << " s, speed " << s << " " << seconds[s - 1] << " s";
}

}  // namespace
