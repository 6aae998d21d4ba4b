// What only the screen would show, heard as well: a message box (the fatal run-time error among them)
// and the console's final wait, spoken through the hooks the platform and the console offer; and the
// alert tone that starts each box and follows the start-up failure's two lines.
#include <cmath>
#include <cstring>
#include <numbers>

#include "common/programend.h"
#include "console/console.h"
#include "numbers/numberwords.h"
#include "numbers/spokennumbers.h"
#include "platform/platform.h"
#include "sound/sound.h"
#include "speech/speech.h"
#include "speech/speechinternal.h"

namespace {

// Three falling notes: heard apart from the beep (one high note), the click and the welcome's rising
// tones, at every speed.
constexpr double alertNoteHz[alertNotes] = {880.0, 660.0, 440.0};
constexpr int alertFadeSamples = 55;     // 5 ms in and out, so that no note clicks
constexpr double alertAmplitude = 48.0;  // around the rest level 128
constexpr int alertSamples = alertToneSamples;

struct ErrorPrompt {
  int number;
  const char* prompt;
};
// What each fatal run-time error means, in words a user can act on. The box's place (a name in the
// program) means nothing to the user and is only shown.
constexpr ErrorPrompt errorPrompts[] = {
    {errorFileNotFound, "_ERR2"}, {errorChangeDirectory, "_ERR3"}, {errorDiskRead, "_ERR100"},
    {errorDiskWrite, "_ERR101"},  {errorFileNotOpen, "_ERR103"},   {errorHeapOverflow, "_ERR203"},
};

bool keepNoKey(uint8_t) { return false; }

}  // namespace

static struct {
  uint8_t samples[alertSamples];
  bool made = false;
  bool speakingBox = false;  // a box's voice is running: a box raised meanwhile gets the tone alone
} alerts;

static void makeAlertTone() {
  int at = 0;
  for (int note = 0; note < alertNotes; ++note) {
    for (int i = 0; i < alertNoteSamples; ++i) {
      double fade = 1.0;
      if (i < alertFadeSamples) fade = static_cast<double>(i) / alertFadeSamples;
      if (alertNoteSamples - i < alertFadeSamples) fade = static_cast<double>(alertNoteSamples - i) / alertFadeSamples;
      double phase = 2.0 * std::numbers::pi * alertNoteHz[note] * i / frontEndRate;
      alerts.samples[at++] = static_cast<uint8_t>(std::lround(128.0 + alertAmplitude * fade * std::sin(phase)));
    }
    for (int i = 0; i < alertGapSamples; ++i) alerts.samples[at++] = 128;
  }
  while (at < alertSamples) alerts.samples[at++] = 128;
  alerts.made = true;
}

void playAlertTone() {
  if (!alerts.made) makeAlertTone();
  // The same notes at every speed: neither the faster rate nor the dropped periods touch them.
  SoundSettings& sound = soundSettings();
  const SoundSettings saved = sound;
  sound.raiseRate = false;
  sound.compressPeriods = false;
  uint8_t samples[alertSamples];  // playSamples may change what it is given
  std::memcpy(samples, alerts.samples, sizeof samples);
  playSamples(samples, alertSamples, frontEndRate, 8, 1);
  waitForSilence();
  sound.raiseRate = saved.raiseRate;
  sound.compressPeriods = saved.compressPeriods;
}

// "Runtime error NNN at PLACE": its number; -1 for any other text.
static int runtimeErrorNumber(const char* text) {
  static const char opening[] = "Runtime error ";
  if (std::strncmp(text, opening, sizeof opening - 1) != 0) return -1;
  const char* p = text + sizeof opening - 1;
  int number = 0, digits = 0;
  for (; *p >= '0' && *p <= '9' && digits < 3; ++p, ++digits) number = number * 10 + (*p - '0');
  if (digits == 0 || std::strncmp(p, " at ", 4) != 0) return -1;
  return number;
}

// The box's words: a fatal error as recorded words with its number and what it means; any other text in
// the synthetic voice. Only recordings are used for the error, which may have come from the synthesiser
// or its data. Each piece is skipped once a key waits, so that the key's answer comes at once.
static void speakBoxText(const char* text) {
  int number = runtimeErrorNumber(text);
  if (number >= 0) {
    playPrompt("_ERREXEC");
    if (!keyPressed()) speakNumberWords(numberToWords(number), 0);
    for (const ErrorPrompt& e : errorPrompts) {
      if (e.number == number && !keyPressed()) playPrompt(e.prompt);
    }
    if (!keyPressed()) playPrompt("_ERRFIM");
  } else {
    speakText(shortText(text));
  }
  if (!keyPressed()) playPrompt("_TECLENT");
}

// The platform's message box voice: the tone, then the words, again for every key but Enter. Without
// speech data (a failed or half-done start, the data released) and for a box raised while another is
// spoken (the words themselves failed), the tone alone: nothing of speech is touched that may be what
// broke.
static bool speakMessageBox(const char* text, const char*, UINT) {
  if (!consoleWindowExists()) return false;  // no keys to wait with: the platform waits by itself
  const bool nested = alerts.speakingBox;
  const bool withWords = speechState().ready && !nested;
  alerts.speakingBox = true;
  SoundSettings& sound = soundSettings();
  const SoundSettings saved = sound;
  sound.stopOnKey = true;
  sound.fileNoWait = false;
  stopSound();
  // Keys typed before the box answer nothing, and would silence it at once.
  dropWaitingKeys(keepNoKey);
  for (;;) {
    playAlertTone();
    if (withWords && !keyPressed()) speakBoxText(text);
    uint8_t key = readKey();
    stopSound();
    if (key == keyEnter) break;
    if (key == extendedKeyPrefix) readKey();  // an extended key: its code goes with it
  }
  dropWaitingKeys(keepNoKey);
  sound = saved;
  alerts.speakingBox = nested;
  return true;
}

// The console's final wait: said once, on a host whose window closes by a key.
static void speakEnded(uint8_t closeKey) {
  if (!speechState().ready || alerts.speakingBox) return;
  SoundSettings& sound = soundSettings();
  const SoundSettings saved = sound;
  sound.stopOnKey = true;
  sound.fileNoWait = false;
  stopSound();  // what Ctrl+Break cut short
  dropWaitingKeys(keepNoKey);
  playPrompt("_FIMPROG");
  if (!keyPressed()) playPrompt("_FECHAR");
  if (!keyPressed()) speakCharCode(closeKey);
  sound = saved;
}

void installSpeechHooks() {
  alerts.speakingBox = false;
  installMessageBoxVoice(speakMessageBox);
  installEndedVoice(speakEnded);
}
