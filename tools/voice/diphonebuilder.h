// Recording the diphone databases: each unit inside a carrier word, cut at espeak-ng's phoneme
// boundaries, snapped to pitch periods and given the steady tail that the synthesiser's cut removes.
#pragma once
#include <cstddef>
#include <cstdint>

#include "tools/voice/espeakvoice.h"

struct DatabaseVoice {
  const char* name;    // DIFONES, DIFONES2, DIFONES3
  int32_t rateWpm;     // espeak-ng rate at which its units are recorded
  size_t tailSamples;  // steady sound added to the end of every piece the synthesiser cuts
};

// The three databases and how each is recorded (docs/voice.md says why); null for an unknown name.
const DatabaseVoice* databaseVoice(const char* name);
// Records the units of the names file (one name a line, optionally a tab and a count; # comments) and
// the standard units into folder/NAME.IND and .DIF; 0 on success, else 1 with messages.
int buildDiphoneDatabase(const DatabaseVoice& voice, const char* namesFile, const char* folder);
// How the pieces are spoken at a rate: the flat pitch, and the level their carriers are brought to (the
// recordings' level; vowels dominate the active part of every carrier).
EngineSettings unitVoice(int32_t rateWpm);
constexpr double unitRms = 0.14;
constexpr double unitPeak = 0.93;
