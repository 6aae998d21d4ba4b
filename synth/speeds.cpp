// The five speeds: the database each plays and the tuning of its cut, keep and pause.
#include "synth/synth.h"

static const SpeedPreset speedPresets[fastestSpeed] = {
    {"DIFONES", 1000, 1000, 100, false, false, false}, {"DIFONES3", 400, 1000, 0, false, false, false},
    {"DIFONES2", 0, 0, 0, false, false, true},         {"DIFONES2", 200, 0, 0, true, false, false},
    {"DIFONES", 200, 0, 0, true, true, false},
};

const SpeedPreset& speedPreset(int speed) {
  if (speed < slowestSpeed || speed > fastestSpeed) speed = defaultSpeed;
  return speedPresets[speed - 1];
}

int loadSpeechDataAtSpeed(int speed) {
  if (speed < slowestSpeed || speed > fastestSpeed) speed = defaultSpeed;
  SynthSettings& synth = synthSettings();
  synth.diphoneDatabaseName = shortText(speedPreset(speed).database);
  int result = loadSpeechData();
  if (result != 0 && speed == defaultSpeed) {
    // Speed 2's own database is optional: the one of speeds 3 and 4 stands in for it.
    freeSpeechData();
    synth.diphoneDatabaseName = shortText("DIFONES2");
    result = loadSpeechData();
  }
  return result;
}

void setSpeedTuning(int speed, int16_t cut, int16_t minKeep, int16_t pause) {
  const SpeedPreset& row = speedPreset(speed);
  if (row.tunedBySettings) {
    setSynthTuning(cut, minKeep, pause, row.compress, row.raise);
  } else {
    setSynthTuning(row.cut, row.minKeep, row.pause, row.compress, row.raise);
  }
}
