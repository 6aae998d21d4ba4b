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

size_t latin1FromUtf8Into(const char* utf8, size_t count, char* out, size_t room) {
  constexpr char substitute = 26;
  size_t written = 0;
  size_t i = 0;
  while (i < count && written < room) {
    auto b = static_cast<uint8_t>(utf8[i]);
    uint32_t code = 0;
    int extra = 0;
    if (b < 0x80) {
      code = b;
    } else if (b >= 0xC2 && b <= 0xDF) {
      code = b & 0x1Fu;
      extra = 1;
    } else if (b >= 0xE0 && b <= 0xEF) {
      code = b & 0x0Fu;
      extra = 2;
    } else if (b >= 0xF0 && b <= 0xF4) {
      code = b & 0x07u;
      extra = 3;
    } else {
      out[written++] = substitute;
      ++i;
      continue;
    }
    size_t j = i + 1;
    bool good = true;
    for (int k = 0; k < extra; ++k, ++j) {
      if (j >= count || (static_cast<uint8_t>(utf8[j]) & 0xC0) != 0x80) {
        good = false;
        break;
      }
      code = (code << 6) | (static_cast<uint8_t>(utf8[j]) & 0x3Fu);
    }
    if (!good) {
      out[written++] = substitute;
      ++i;
      continue;
    }
    out[written++] = code <= 0xFF ? static_cast<char>(code) : substitute;
    i = j;
  }
  return written;
}

ShortText latin1FromUtf8(const char* utf8, size_t count) {
  char bytes[shortTextCapacity];
  size_t n = latin1FromUtf8Into(utf8, count, bytes, shortTextCapacity);
  return shortText(bytes, n);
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
