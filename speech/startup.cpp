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

void readSynthTuning(int speed) {
  if (lightSpeedForced()) speed = defaultSpeed;
  setSpeedTuning(speed, tuningSetting("CORTEFON"), tuningSetting("SOBRAFON"), tuningSetting("INTERPAL"));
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
  speechState().ready = false;          // until everything is loaded again
  signalStopSpeech();
  int speed = speedMode;
  if (lightSpeedForced()) {
    speed = defaultSpeed;
  } else if (speed < slowestSpeed) {
    speed = readSettingsNumber(readSuiteSetting("TRADUTOR", "VELOCIDADE"));
  }

  SynthSettings& synth = synthSettings();
  int result = loadSpeechDataAtSpeed(speed);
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
