#include "synth/voicetools.h"

#include "common/settingsnumber.h"
#include "platform/platform.h"
#include "synth/synth.h"
#include "translator/translator.h"

static int16_t settingNumber(const char* key) {
  char value[settingsValueBytes] = {};
  GetPrivateProfileString("TRADUTOR", key, "", value, settingsValueBytes, "VERBIA.INI");
  return static_cast<int16_t>(readSettingsNumber(value));
}

SpeedPreset speedPreset(int speed) {
  switch (speed) {
    case 1: return {"DIFONES", 1000, 1000, 100, false, false};
    case 3: return {"DIFONES2", settingNumber("CORTEFON"), settingNumber("SOBRAFON"), settingNumber("INTERPAL"),
                    false, false};
    case 4: return {"DIFONES2", 200, 0, 0, true, false};
    case 5: return {"DIFONES", 200, 0, 0, true, true};
    default: return {"DIFONES3", 400, 1000, 0, false, false};
  }
}

int loadVoiceAtSpeed(int speed) {
  if (speed < 1 || speed > 5) speed = 2;
  SpeedPreset preset = speedPreset(speed);
  synthSettings().diphoneDatabaseName = shortText(preset.database);
  int code = loadSpeechData();
  if (code != 0 && speed == 2) {
    freeSpeechData();
    synthSettings().diphoneDatabaseName = shortText("DIFONES2");
    code = loadSpeechData();
  }
  setSynthTuning(preset.cut, preset.minKeep, preset.pause, preset.compress, preset.raise);
  return code;
}

static void speakOrVisit(const ShortText& transcription, TranscriptionVisitor visitor) {
  if (transcription.length == 0) return;
  if (visitor != nullptr) {
    visitor(transcription);
  } else {
    speakPhonetic(transcription, false);
  }
}

void speakLongText(const char* latin1, size_t count, TranscriptionVisitor visitor) {
  ShortText pending, word, piece;
  size_t i = 0;
  while (i < count) {
    while (i < count && (latin1[i] == ' ' || latin1[i] == '\t' || latin1[i] == '\n' || latin1[i] == '\r')) ++i;
    size_t start = i;
    while (i < count && !(latin1[i] == ' ' || latin1[i] == '\t' || latin1[i] == '\n' || latin1[i] == '\r')) ++i;
    if (i == start) break;
    word = shortText(latin1 + start, i - start);
    textToPhonetic(word, piece);
    if (pending.length + piece.length > shortTextCapacity) {
      speakOrVisit(pending, visitor);
      textClear(pending);
    }
    textAppend(pending, piece);
  }
  speakOrVisit(pending, visitor);
}
