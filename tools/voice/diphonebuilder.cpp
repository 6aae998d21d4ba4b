#include "tools/voice/diphonebuilder.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "tools/voice/diphonefile.h"
#include "tools/voice/espeakvoice.h"
#include "tools/voice/voicesignal.h"
#include "tools/voice/voiceunits.h"
#include "tools/voice/voicewav.h"

namespace {

// Flat pitch near 100 Hz: periods of about 101 samples at 11025 Hz, inside the 80 to 130 that the
// period-dropping speed-up looks for. The tails repeat a period stretched to exactly 100 samples, so
// every cut of the speed table (1000, 400, 200) ends a piece at a period boundary.
constexpr int32_t unitPitch = 68;
constexpr size_t tailCycleSamples = 100;
constexpr int32_t unitPitchRange = 0;
// A final vowel is cut this long before the next consonant, where its formants start to move.
constexpr size_t vowelTransitionSamples = 275;
constexpr size_t fadeInSamples = 11;
// A voiceless stop is heard by its closure, the silence before its release; espeak-ng's event comes at
// the release, so a piece for it starts where the carrier's vowel has died away, with at most this much
// closure (45 ms, a closure between vowels).
constexpr size_t longestClosureSamples = 496;
// A piece that ends in a vowel ends at this level (RMS of its last 200 samples, -14.5 dB, the median
// of the vowel ends as recorded), moved by at most 4 dB, so that levels do not jump at the joins.
constexpr double vowelEndRms = 0.188;
constexpr size_t vowelEndSamples = 200;
constexpr double largestEndGain = 1.585;
// A vowel alone lasts at least 118 ms before its tail (a word "é" said in less is a blip; the source
// voice says it in 170 ms), spoken as slowly as 80 words a minute if it has to be.
constexpr size_t shortestLoneVowelSamples = 1300;
constexpr int32_t slowestLoneVowelRate = 80;
// A vowel-initial piece starts at its first 5 ms frame this close to its loudest (-3 dB).
constexpr double strongStartShare = 0.7;
// A consonant begins where its spectrum is this far from the carrier vowel's steady spectrum: half-way
// from the vowel (frames of a steady vowel lie within 6 dB of their mean) to the consonants (40 to 80 dB).
constexpr double consonantDepartureDb = 25.0;

// Speeds 1 and 5 use DIFONES (cut 1000 and 200, speed 5 with the period dropping and the raised rate),
// speed 2 DIFONES3 (cut 400), speeds 3 and 4 DIFONES2 (cut from the settings, 0 by default, and 200 with
// the period dropping). Since speed 5 plays the database of speed 1, these rates are the ones that keep
// the five speeds in order (docs/voice.md has the search and the measured durations).
const DatabaseVoice databaseVoices[] = {
    {"DIFONES", 200, 1200},
    {"DIFONES3", 165, 400},
    {"DIFONES2", 200, 400},
};

bool readNames(const char* path, std::vector<std::string>& names) {
  std::FILE* f = std::fopen(path, "rb");
  if (f == nullptr) {
    std::fprintf(stderr, "verbia-voice: cannot read %s\n", path);
    return false;
  }
  char line[256];
  while (std::fgets(line, sizeof line, f) != nullptr) {
    std::string s(line);
    size_t end = s.find_first_of("\t\r\n ");
    s = s.substr(0, end);
    if (s.empty() || s[0] == '#') continue;
    for (char& c : s)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    names.push_back(s);
  }
  std::fclose(f);
  return true;
}

double frameLevel(const std::vector<float>& x, size_t from) {
  double e = 0.0;
  size_t to = std::min(x.size(), from + levelFrameSamples);
  for (size_t i = from; i < to; ++i) e += static_cast<double>(x[i]) * x[i];
  return to > from ? std::sqrt(e / static_cast<double>(to - from)) : 0.0;
}

// The level of a voiced sound around a frame: the RMS over two pitch periods centred on it. A 5 ms frame
// is half a period, and its level swings by 10 dB with the period's phase.
double voiceLevel(const std::vector<float>& x, size_t frame) {
  constexpr size_t halfWindow = 110;
  size_t centre = frame + levelFrameSamples / 2;
  size_t from = centre > halfWindow ? centre - halfWindow : 0;
  size_t to = std::min(x.size(), centre + halfWindow);
  double e = 0.0;
  for (size_t i = from; i < to; ++i) e += static_cast<double>(x[i]) * x[i];
  return to > from ? std::sqrt(e / static_cast<double>(to - from)) : 0.0;
}

// Where the closure of a stop begins: the first frame after the loudest sound in [from, release) that
// falls below a tenth of it, up to `to`. espeak-ng's event for a voiceless stop comes at its release,
// well after the closure has begun, so the event alone would put the cut in silence.
size_t closureStart(const std::vector<float>& x, size_t from, size_t release, size_t to) {
  to = std::min(to, x.size());
  release = std::min(release, to);
  double loudest = 0.0;
  size_t loudestAt = from;
  for (size_t f = from; f < release; f += levelFrameSamples) {
    if (frameLevel(x, f) > loudest) {
      loudest = frameLevel(x, f);
      loudestAt = f;
    }
  }
  // From the unit's loudest frame on: between two vowels espeak-ng may put a glottal gap that is no closure.
  // At a fast rate a closure may not fall that far: then it starts at the quietest frame.
  size_t quietest = to;
  for (size_t f = loudestAt; f < to; f += levelFrameSamples) {
    if (frameLevel(x, f) < 0.1 * loudest) return f;
    if (quietest == to || frameLevel(x, f) < frameLevel(x, quietest)) quietest = f;
  }
  return quietest;
}

// The end of a final vowel's strong part: after its loudest frame, the last frame still within 6 dB of
// it. espeak-ng lets a vowel fade towards the next stop; a piece that ended in the fade would be quieter
// than the one joined after it, and its tail would repeat a faded period.
size_t vowelEnd(const std::vector<float>& x, size_t from, size_t to) {
  to = std::min(to, x.size());
  size_t loudest = from;
  for (size_t f = from; f < to; f += levelFrameSamples)
    if (voiceLevel(x, f) > voiceLevel(x, loudest)) loudest = f;
  double floor = 0.5 * voiceLevel(x, loudest);
  size_t f = loudest;
  while (f + levelFrameSamples < to && voiceLevel(x, f + levelFrameSamples) >= floor) f += levelFrameSamples;
  return std::min(to, f + levelFrameSamples);
}

// The steady spectrum of the carrier's vowel in [from, to): the mean cepstrum of seven frames about its
// middle, and the band energies of the middle one, which set the floor of the spectra compared with it.
struct VowelSpectrum {
  MelCepstrum cepstrum;
  double energies[melBands];
};
VowelSpectrum steadySpectrum(const std::vector<float>& x, size_t from, size_t to) {
  VowelSpectrum v{};
  size_t middle = (from + to) / 2;
  size_t at = middle > spectrumFrameSamples / 2 ? middle - spectrumFrameSamples / 2 : 0;
  float frame[spectrumFrameSamples] = {};
  for (size_t i = 0; i < spectrumFrameSamples && at + i < x.size(); ++i) frame[i] = x[at + i];
  melBandEnergies(frame, spectrumFrameSamples, v.energies);
  constexpr int frames = 7;
  for (int k = -frames / 2; k <= frames / 2; ++k) {
    long p = static_cast<long>(at) + k * static_cast<long>(levelFrameSamples);
    MelCepstrum c = frameCepstrum(x, static_cast<size_t>(std::max(0L, p)), v.energies);
    for (size_t j = 0; j < melCoefficients; ++j) v.cepstrum.c[j] += c.c[j] / frames;
  }
  return v;
}

// Where a consonant begins after the carrier's vowel: the first point from `from` on whose 23 ms frame
// (centred on it) lies consonantDepartureDb or more from the vowel's steady spectrum; `to` when none does.
// espeak-ng's events are no guide for the sonorants: it marks a coda l at the next consonant, 140 ms
// after the l has begun.
size_t consonantStart(const std::vector<float>& x, size_t from, size_t to, const VowelSpectrum& vowel) {
  for (size_t p = from; p < to; p += levelFrameSamples) {
    size_t at = p > spectrumFrameSamples / 2 ? p - spectrumFrameSamples / 2 : 0;
    if (cepstralDistanceDb(frameCepstrum(x, at, vowel.energies), vowel.cepstrum) >= consonantDepartureDb) return p;
  }
  return to;
}

// The first symbol of a name: a voiceless stop (p, t, k, c, q, and the affricate tch) begins with a
// silent closure; a stop or f, v alone is mostly the first consonant of a cluster (br, tr, fl).
bool startsWithVoicelessStop(const std::string& name) {
  return name.size() >= 2 && std::strchr("PTKCQ", name[1]) != nullptr;
}
bool clusterConsonant(const std::string& name) {
  return name.size() == 2 && std::strchr("PTKBDGFV", name[1]) != nullptr;
}

// One unit spoken in its carrier at a rate and cut out.
bool cutUnit(const std::string& name, const UnitSpelling& spelling, int32_t rateWpm, std::vector<float>& piece) {
  const bool murmur = name == "$NN";
  const bool alone = spelling.firstVowel[0] == '\0' && !murmur;
  // Before the unit: nothing for a vowel-initial unit (espeak-ng shortens a vowel after the same vowel
  // and dips between the two; the onset from silence is cut off below), a stressed "a" before a
  // consonant alone, or "a". After it "ta", whose closure marks where the unit ends; a stop or f, v
  // alone is followed by the tap of a cluster ("a" + "p" + "ra"), which is where it is heard.
  // A pointer to the literal, not a std::string: g++ 12 at -O3 warns falsely (-Wmaybe-uninitialized)
  // on assigning a short literal to a string here.
  const char* prefix = "a";
  size_t prefixEvents = 1;
  if (spelling.startsWithVowel) {
    prefix = "";
    prefixEvents = 0;
  }
  if (alone) prefix = "'a";
  if (murmur) {
    prefix = "p'&~";  // the murmur after a nasal vowel
    prefixEvents = 2;
  }
  const bool beforeTap = clusterConsonant(name);
  std::string input =
      std::string("[[").append(prefix).append(spelling.phonemes).append(beforeTap ? "*a" : "ta").append("]]");
  std::vector<int16_t> raw;
  std::vector<PhonemeMark> marks;
  if (!speakWithEngine(input.c_str(), unitVoice(rateWpm), raw, marks)) {
    std::fprintf(stderr, "verbia-voice: %s: espeak-ng made no sound for %s\n", name.c_str(), input.c_str());
    return false;
  }
  std::vector<size_t> at;  // phoneme starts at 11025 Hz
  for (const PhonemeMark& m : marks)
    if (m.name[0] != '_') at.push_back(m.sample / 2);
  constexpr size_t suffixEvents = 2;
  if (at.size() < prefixEvents + 1 + suffixEvents) {
    std::fprintf(stderr, "verbia-voice: %s: %s gave %zu phonemes\n", name.c_str(), input.c_str(), at.size());
    return false;
  }
  std::vector<float> x;
  halveRate(raw.data(), raw.size(), x);
  evenLoudness(x, unitRms, unitPeak);
  const size_t lastOfUnit = at[at.size() - suffixEvents - 1];
  const size_t next = at[at.size() - suffixEvents];
  const size_t unitStart = at[prefixEvents];

  // The start. A vowel-initial unit: where its vowel is strong (below). A voiceless stop: inside its
  // closure, where the carrier's vowel has died away, with at most 45 ms of closure. Any other
  // consonant: where the sound leaves the carrier's vowel, so that the piece holds none of it.
  size_t start = unitStart;
  if (!spelling.startsWithVowel && !murmur) {
    if (startsWithVoicelessStop(name)) {
      size_t silent = closureStart(x, at[0], start, start);
      if (silent < start) start = std::max(silent, start > longestClosureSamples ? start - longestClosureSamples : 0);
    } else {
      VowelSpectrum carrier = steadySpectrum(x, at[0], unitStart);
      start = consonantStart(x, (at[0] + unitStart) / 2, next, carrier);
    }
  }
  // The carrier's closure after the unit, looked for from the unit's own sound, 10 ms into it: a quiet
  // consonant alone would otherwise pass for a closure after the carrier's vowel.
  constexpr size_t intoUnitSamples = 110;
  size_t closure = closureStart(x, std::max(start + intoUnitSamples, lastOfUnit), next, next + 2 * levelFrameSamples);
  // The end: a glide moves to its end, so it is kept up to shortly before the closure; a vowel ends with
  // its strong part; a consonant at the closure, and a stop before the tap where its release has died
  // away (espeak-ng puts a silent gap before a tap).
  size_t end = closure;
  if (spelling.endsWithGlide) {
    end = closure > vowelTransitionSamples / 2 ? closure - vowelTransitionSamples / 2 : closure;
  } else if (spelling.endsWithVowel) {
    end = vowelEnd(x, lastOfUnit, closure);
  } else if (beforeTap) {
    double loudest = 0.0;
    for (size_t f = unitStart; f < next; f += levelFrameSamples) loudest = std::max(loudest, frameLevel(x, f));
    end = std::min(next, x.size());
    while (end > unitStart + levelFrameSamples && frameLevel(x, end - levelFrameSamples) < 0.1 * loudest)
      end -= levelFrameSamples;
  }

  // A vowel-initial unit follows its own vowel in the carrier, and espeak-ng dips between the two: the
  // piece starts where the unit's vowel is strong again, so that it does not open with a dip in level.
  if (spelling.startsWithVowel && start < end) {
    double loudest = 0.0;
    size_t loudestAt = start;
    for (size_t f = start; f + levelFrameSamples <= end; f += levelFrameSamples) {
      if (voiceLevel(x, f) > loudest) {
        loudest = voiceLevel(x, f);
        loudestAt = f;
      }
    }
    size_t f = start;
    while (f < loudestAt && voiceLevel(x, f) < strongStartShare * loudest) f += levelFrameSamples;
    if (f + 2 * longestPeriodSamples < end) start = f;  // a short vowel keeps its whole length
  }
  // Voiced starts move on to the next period start, so that nothing before the consonant comes back.
  bool voicedStart = pitchPeriodAt(x, start + 80) != 0;
  if (voicedStart) {
    size_t period = pitchPeriodAt(x, start + 80);
    start = periodStartBefore(x, std::min(x.size(), start + period));
  }
  end = periodStartBefore(x, end);
  if (end <= start + 20) {
    std::fprintf(stderr, "verbia-voice: %s: nothing left between the cuts of %s\n", name.c_str(), input.c_str());
    return false;
  }
  piece.assign(x.begin() + static_cast<std::ptrdiff_t>(start), x.begin() + static_cast<std::ptrdiff_t>(end));
  if (!voicedStart)
    for (size_t i = 0; i < fadeInSamples && i < piece.size(); ++i) piece[i] *= static_cast<float>(i) / fadeInSamples;
  return true;
}

// A vowel alone, with or without its mark ("$E", "$ACIRC"): the whole of a word ("é", "e", "a", "o")
// and the vowel of "os", "es" at half length.
bool loneVowel(const std::string& name) {
  return name.size() >= 2 && std::strchr("AEIOU", name[1]) != nullptr &&
         (name.size() == 2 || name.compare(2, std::string::npos, "CIRC") == 0 ||
          name.compare(2, std::string::npos, "TIL") == 0);
}

// One unit: spoken in its carrier, cut out, tailed and levelled.
bool recordUnit(const DatabaseVoice& voice, const std::string& name, std::vector<uint8_t>& out) {
  UnitSpelling spelling;
  if (!spellUnit(name, spelling)) {
    std::fprintf(stderr, "verbia-voice: %s: no such unit in our alphabet\n", name.c_str());
    return false;
  }
  std::vector<float> piece;
  int32_t rate = voice.rateWpm;
  if (!cutUnit(name, spelling, rate, piece)) return false;
  // A lone vowel is spoken slower until it is long enough to be heard as a word.
  while (loneVowel(name) && piece.size() < shortestLoneVowelSamples && rate > slowestLoneVowelRate) {
    rate = std::max(slowestLoneVowelRate, rate * 4 / 5);
    if (!cutUnit(name, spelling, rate, piece)) return false;
  }
  if (spelling.endsWithVowel && piece.size() > 2 * vowelEndSamples) {
    double energy = 0.0, peak = 0.0;
    for (size_t i = piece.size() - vowelEndSamples; i < piece.size(); ++i)
      energy += static_cast<double>(piece[i]) * piece[i];
    for (float v : piece) peak = std::max(peak, static_cast<double>(std::fabs(v)));
    double endRms = std::sqrt(energy / vowelEndSamples);
    if (endRms > 0.1 * vowelEndRms && peak > 0.0) {
      double gain = std::clamp(vowelEndRms / endRms, 1.0 / largestEndGain, largestEndGain);
      gain = std::min(gain, unitPeak / peak);
      for (float& v : piece) v = static_cast<float>(v * gain);
    }
  }
  // Names of at most 2 characters are never cut, so they get no tail.
  if (name.size() > 2) extendSteadily(piece, voice.tailSamples, tailCycleSamples);
  toUnsigned8(piece, out);
  return true;
}

}  // namespace

EngineSettings unitVoice(int32_t rateWpm) { return EngineSettings{rateWpm, unitPitch, unitPitchRange}; }

const DatabaseVoice* databaseVoice(const char* name) {
  for (const DatabaseVoice& v : databaseVoices)
    if (std::strcmp(v.name, name) == 0) return &v;
  return nullptr;
}

int buildDiphoneDatabase(const DatabaseVoice& voice, const char* namesFile, const char* folder) {
  std::vector<std::string> listed;
  if (!readNames(namesFile, listed)) return 1;
  std::vector<std::string> names = standardUnitNames();
  std::set<std::string> seen(names.begin(), names.end());
  size_t tooLong = 0;
  // A name too long for the index, or with no sound of ours, is never found: the synthesiser rebuilds it
  // from shorter names, so those are recorded instead.
  std::vector<std::string> pending(listed.rbegin(), listed.rend());
  while (!pending.empty()) {
    std::string n = pending.back();
    pending.pop_back();
    if (n.empty() || n[0] != '$') continue;  // recorded units ("_98") are the letters' files
    UnitSpelling spelling;
    if (n.size() > diphoneNameBytes || !spellUnit(n, spelling)) {
      ++tooLong;
      std::vector<std::string> parts = rebuiltNames(n);
      // Nothing can be recorded for it and the synthesiser has nothing to rebuild it from: the rules
      // have to write it differently.
      if (parts.empty())
        std::fprintf(stderr, "verbia-voice: %s: cannot be recorded nor rebuilt; it is silent\n", n.c_str());
      pending.insert(pending.end(), parts.rbegin(), parts.rend());
      continue;
    }
    if (seen.insert(n).second) names.push_back(n);
  }
  if (names.size() > largestDiphoneCount) {
    std::fprintf(stderr, "verbia-voice: %zu names; keeping the first %zu\n", names.size(), largestDiphoneCount);
    names.resize(largestDiphoneCount);
  }
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (!startEngine()) return 1;
  std::vector<DiphonePiece> pieces;
  size_t failed = 0;
  for (const std::string& n : names) {
    DiphonePiece p;
    p.name = n;
    if (recordUnit(voice, n, p.samples))
      pieces.push_back(std::move(p));
    else
      ++failed;
  }
  std::string base = std::string(folder) + "/" + voice.name;
  DiphoneFileResult result = writeDiphoneDatabase(base, pieces);
  if (result != diphoneOk) {
    std::fprintf(stderr, "verbia-voice: cannot write %s (%d)\n", base.c_str(), result);
    return 1;
  }
  std::printf("verbia-voice: %s: %zu units (%zu names rebuilt from shorter ones, %zu failed)\n", voice.name,
              pieces.size(), tooLong, failed);
  // Every standard unit must be there: they are what the synthesiser's rebuilding falls back on.
  return failed == 0 ? 0 : 1;
}
