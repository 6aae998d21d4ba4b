// Recorded prompts, spelled characters, the click, the beep and the speech state.
#include "common/random.h"
#include "console/console.h"
#include "sound/sound.h"
#include "speech/speech.h"
#include "speech/speechinternal.h"
#include "synth/synth.h"

void playPrompt(const ShortText& promptName) {
  const SpeechState& state = speechState();
  ShortText path = textAt(promptName, 1) == '_' ? state.lettersDirectory : state.soundDirectory;
  textAppend(path, promptName);
  textAppend(path, ".wav");
  playWavFile(path.chars);
}

void playPrompt(const char* promptName) { playPrompt(shortText(promptName)); }

void speakCharCode(uint8_t code) {
  ShortText path = synthSettings().synthLettersDirectory;
  textAppendChar(path, '_');
  textAppend(path, textFromInt(code));
  textAppend(path, ".wav");
  playWavFile(path.chars);
}

bool isSpeaking() { return soundIsPlaying(); }

void waitForSilence() {
  // soundIsPlaying handles the pending messages and yields to the host when there are none.
  while (isSpeaking()) {
  }
}

void playClick() {
  uint8_t samples[clickSamples];
  for (int i = 0; i < clickNoiseSamples; ++i) samples[i] = static_cast<uint8_t>(128 + randomBelow(clickNoiseRange));
  for (int i = clickNoiseSamples; i < clickSamples; ++i) samples[i] = 128;
  playSamples(samples, clickSamples, frontEndRate, 8, 1);
  waitForSilence();
}

// Enter, Ctrl+Enter, Esc and Tab: the keys that end a field.
static bool endsAField(uint8_t code) {
  return code == keyEnter || code == keyCtrlEnter || code == keyEscape || code == keyTab;
}

void playBeep() {
  // A beep answers a key that could not be taken: keys typed ahead of it would act on a field the user
  // no longer pictures, so they are dropped. Not the keys that end the field: a name pasted with its
  // Enter into a full field still ends there, rather than leave the program waiting in silence.
  dropWaitingKeys(endsAField);
  static const uint8_t period[beepPeriodSamples] = {128, 112, 96, 80, 64, 80, 96, 112};
  uint8_t samples[beepSamples];
  for (int i = 0; i < beepSamples - 1; ++i) samples[i] = period[i % beepPeriodSamples];
  samples[beepSamples - 1] = 128;
  playSamples(samples, beepSamples, frontEndRate, 8, 1);
  waitForSilence();
  delayMs(beepAfterMs);
}

void spellText(const ShortText& text) {
  if (keyPressed()) return;
  for (int i = 1; i <= text.length; ++i) speakCharCode(textAt(text, i));
}

uint8_t readKeyAndSpeak() {
  uint8_t code = readKey();
  stopSound();
  speakCharCode(code);
  return code;
}
