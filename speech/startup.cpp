// Speech start-up, settings and shutdown: the speed and with it the diphone database and the tuning,
// the two recordings folders, the stop-speech marker.
#include "common/files.h"
#include "common/settingsnumber.h"
#include "console/console.h"
#include "platform/platform.h"
#include "sound/sound.h"
#include "speech/speech.h"
#include "speech/speechinternal.h"
#include "synth/synth.h"

static const char settingsFileName[] = "VERBIA.INI";
static const char stopSpeechMarker[] = "c:\\calaboca.$$$";
static const char defaultLettersDirectory[] = "c:\\verbia\\som\\letras\\";
constexpr int lowestSpeed = 1;
constexpr int highestSpeed = 5;
constexpr int defaultSpeed = 2;

SpeechState& speechState() {
  static SpeechState state;
  return state;
}

const ShortText& soundDirectory() { return speechState().soundDirectory; }
const ShortText& lettersDirectory() { return speechState().lettersDirectory; }
bool echoTyping() { return speechState().echoTyping; }

void resetSpeechDefaults() {
  speechState().echoTyping = true;
  speechState().ready = false;
  installSpeechHooks();
}

static ShortText readSetting(const char* section, const char* key, const char* defaultValue) {
  char value[suiteSettingBytes];
  int count = GetPrivateProfileString(section, key, defaultValue, value, suiteSettingBytes, settingsFileName);
  if (count < 0) count = 0;
  if (count > suiteSettingBytes - 1) count = suiteSettingBytes - 1;
  return shortText(value, static_cast<size_t>(count));
}

ShortText readSuiteSetting(const ShortText& section, const ShortText& key) {
  return readSetting(section.length == 0 ? "VERBIA" : section.chars, key.chars, "");
}

ShortText readSuiteSetting(const char* section, const char* key) {
  return readSuiteSetting(shortText(section), shortText(key));
}

// Only the exact upper-case value counts: the suite's other programs test it the same way.
static bool lightSpeedForced() { return textEquals(readSuiteSetting("VERBIA", "LEVIORA"), "SIM"); }

static int16_t tuningSetting(const char* key) {
  return static_cast<int16_t>(readSettingsNumber(readSuiteSetting("TRADUTOR", key)));
}

struct SpeedRow {
  const char* databaseName;
  int16_t cut, minKeep, pause;
  bool compress, raise;
  bool fromSettings;  // speed 3 takes cut, keep and pause from CORTEFON, SOBRAFON and INTERPAL
};

static const SpeedRow speedTable[highestSpeed] = {
    {"DIFONES", 1000, 1000, 100, false, false, false},
    {"DIFONES3", 400, 1000, 0, false, false, false},
    {"DIFONES2", 0, 0, 0, false, false, true},
    {"DIFONES2", 200, 0, 0, true, false, false},
    {"DIFONES", 200, 0, 0, true, true, false},
};

void readSynthTuning(int speed) {
  if (lightSpeedForced()) speed = defaultSpeed;
  if (speed < lowestSpeed || speed > highestSpeed) speed = defaultSpeed;
  int16_t cut = tuningSetting("CORTEFON");
  int16_t minKeep = tuningSetting("SOBRAFON");
  int16_t pause = tuningSetting("INTERPAL");
  const SpeedRow& row = speedTable[speed - 1];
  if (row.fromSettings) {
    setSynthTuning(cut, minKeep, pause, row.compress, row.raise);
  } else {
    setSynthTuning(row.cut, row.minKeep, row.pause, row.compress, row.raise);
  }
}

void signalStopSpeech() {
  HFILE marker = createFile(shortText(stopSpeechMarker));
  if (marker != HFILE_ERROR) _lclose(marker);
}

static void endWithBackslash(ShortText& directory) {
  if (textAt(directory, directory.length) != '\\') textAppendChar(directory, '\\');
}

void startSpeech(int speedMode, const ShortText& directory) {
  ShortText directoryCopy = directory;  // the caller may hand us our own soundDirectory
  speechState().ready = false;  // until everything is loaded again
  signalStopSpeech();
  int speed = speedMode;
  if (lightSpeedForced()) {
    speed = defaultSpeed;
  } else if (speed < lowestSpeed) {
    speed = readSettingsNumber(readSuiteSetting("TRADUTOR", "VELOCIDADE"));
  }
  if (speed < lowestSpeed || speed > highestSpeed) speed = defaultSpeed;

  SynthSettings& synth = synthSettings();
  synth.diphoneDatabaseName = shortText(speedTable[speed - 1].databaseName);
  int result = loadSpeechData();
  if (result != 0 && speed == defaultSpeed) {
    // Speed 2's own database is optional: the one of speeds 3 and 4 stands in for it.
    freeSpeechData();
    synth.diphoneDatabaseName = shortText("DIFONES2");
    result = loadSpeechData();
  }
  if (result != 0) {
    ShortText line = shortText("Erro de inicializa\xe7\xe3o: ");
    textAppend(line, textFromInt(result));
    writeLine(line);
    line = shortText("Banco de dados de voz: ");
    textAppend(line, synth.diphoneDatabaseName);
    writeLine(line);
    // The database's name alone misleads when the rules or a folder is what is missing: the file
    // itself is named too, for those who read Portuguese and for those who do not.
    if (speechDataNotLoaded().length > 0) {
      line = shortText("N\xe3o foi poss\xedvel carregar: ");
      textAppend(line, speechDataNotLoaded());
      writeLine(line);
      line = shortText("Could not load: ");
      textAppend(line, speechDataNotLoaded());
      writeLine(line);
    }
    freeSpeechData();
    // No voice to say it with: a tone tells a user who cannot see the lines that something is wrong.
    playAlertTone();
    readLine();
    doneConsole();
  }

  SpeechState& state = speechState();
  state.soundDirectory = directoryCopy;
  if (state.soundDirectory.length > 0) endWithBackslash(state.soundDirectory);
  state.lettersDirectory = readSetting("TRADUTOR", "DIRLETRAS", defaultLettersDirectory);
  endWithBackslash(state.lettersDirectory);
  readSynthTuning(speed);
  state.ready = true;
}

void endSpeech() {
  waitForSilence();
  speechState().ready = false;
  freeSpeechData();
}
