// Diphone database names and what the voice builder records for them. A name is "$" and the symbols of
// a unit in capitals, with a final "CIRC" or "TIL" standing for the mark of its last vowel (the
// synthesiser ends a name at each mark); symbols follow the alphabet of our rules.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "synth/synth.h"

// The index format is the synthesiser's: a name of at most 8 bytes, and no index over 65535 bytes
// (4369 records of diphoneRecordBytes, 15).
constexpr size_t diphoneNameBytes = diphoneNameLimit;
constexpr size_t largestDiphoneCount = diphoneIndexLimitBytes / diphoneRecordBytes;

struct UnitSpelling {
  std::string phonemes;  // espeak-ng phoneme input of the unit alone, stress on its first vowel
  bool startsWithVowel;  // the unit's first sound is a vowel or a glide used as one
  bool endsWithVowel;    // the unit's last sound is a vowel or a glide
  bool endsWithGlide;    // the unit's last sound is a glide (its vowel moves up to the end)
  char firstVowel[3];    // espeak phoneme of the first vowel, for a carrier that leads into it
};

// Spells a database name ("$KA", "$ZACIRC", "$AWTIL", "$TCHI", "$NN") for espeak-ng; false when it holds
// a symbol our alphabet does not have, or is not of the form "$" plus symbols.
bool spellUnit(const std::string& name, UnitSpelling& spelling);
// espeak-ng's phoneme input ("[[...]]") for a transcription of our rules ("[ k/A/ z/a^][u/s]"), word
// by word, each symbol spoken as the pieces speak it and each capital vowel stressed; recorded
// characters ("_b") are left out. False when it holds a symbol our alphabet does not have (the rest is
// still converted).
bool espeakInputOfTranscription(const std::string& transcription, std::string& input);
// The names the synthesiser plays instead of a missing name, by its rebuilding rules: a final vowel
// split off, a final marked vowel split off, a nasal vowel as its closed vowel and the nasal murmur.
// Empty when the name has no rebuilding (it is then silent, or noise when it is this short).
std::vector<std::string> rebuiltNames(const std::string& name);
// The fallback leaves and the common syllables every database holds whatever the rules write: each
// vowel with and without its marks, each consonant alone, the nasal murmur, and onset + vowel pairs.
std::vector<std::string> standardUnitNames();
