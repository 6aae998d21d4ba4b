// Speaking text: a text is cut into items, and each item is heard the way that suits it: words through
// the translator and the synthesiser, numbers as recorded number words, punctuation as recordings
// followed by pauses, other symbols as recordings, long runs of one symbol as clicks.
#include "console/console.h"
#include "numbers/numberwords.h"
#include "numbers/spokennumbers.h"
#include "sound/sound.h"
#include "speech/speech.h"
#include "speech/speechinternal.h"
#include "synth/synth.h"
#include "translator/translator.h"

constexpr int phrasePieceLimit = 70;  // characters of a phrase before it is cut at a blank
constexpr int numberDigitLimit = 5;   // longer numbers are spelled digit by digit
constexpr int symbolsSaidInARun = 3;  // repeats of one symbol said before the rest become clicks
constexpr uint16_t fullStopPauseMs = 400;
constexpr uint16_t commaPauseMs = 200;
constexpr uint16_t markPauseMs = 300;  // ; : ( )

static bool isLetter(uint8_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c >= 128; }
static bool isPhraseChar(uint8_t c) { return c == ' ' || isLetter(c); }
static bool isDigit(uint8_t c) { return c >= '0' && c <= '9'; }
static bool isPauseMark(uint8_t c) { return c == '(' || c == ')' || c == ',' || c == '.' || c == ':' || c == ';'; }

// work still begins with the mark: what follows it chooses the pause.
static void speakSymbol(const ShortText& work) {
  if (keyPressed()) return;
  waitForSilence();  // the pause follows what was queued before
  uint8_t mark = textAt(work, 1);
  uint8_t following = textAt(work, 2);
  speakCharCode(mark);
  uint16_t pause = 0;
  if (mark == '.' && following == ' ') {
    pause = fullStopPauseMs;
  } else if (mark == ',' && following == ' ') {
    pause = commaPauseMs;
  } else if (mark == ';' || mark == ':' || mark == '(' || mark == ')') {
    pause = markPauseMs;
  }
  if (pause > 0) delayMs(pause);
}

static void speakPhrasePiece(const ShortText& piece) {
  ShortText transcription;
  textToPhonetic(piece, transcription);
  speakPhonetic(transcription, false);
}

static void speakNumberItem(const ShortText& run) {
  bool hasMinus = textPos(shortText("-"), run) > 0;
  if (hasMinus || run.length > numberDigitLimit) {
    spellText(run);
    return;
  }
  int32_t value = 0;
  for (int i = 1; i <= run.length; ++i) value = value * 10 + (textAt(run, i) - '0');
  speakNumberWords(numberToWords(value), 0);
}

static void speakPhrase(const ShortText& run) {
  if (run.length <= phrasePieceLimit) {
    speakPhrasePiece(run);
    return;
  }
  int cut = run.length;
  for (int i = phrasePieceLimit; i <= run.length; ++i) {
    if (textAt(run, i) == ' ') {
      cut = i;
      break;
    }
  }
  speakPhrasePiece(textCopy(run, 1, cut));
  // The rest is one piece however long it is: at most 185 characters remain.
  if (cut < run.length) speakPhrasePiece(textCopy(run, cut + 1, run.length - cut));
}

void speakText(const ShortText& text) {
  SoundSettings& sound = soundSettings();
  bool savedNoWait = sound.fileNoWait;
  sound.fileNoWait = true;

  ShortText work = text;
  textAppendChar(work, ' ');  // a text of 255 characters keeps no room for it
  uint8_t previousSymbol = ' ';
  int repeatCount = 0;

  while (work.length > 0) {
    if (keyPressed()) {
      stopSound();
      break;
    }
    while (textAt(work, 1) == '0') {
      playPrompt("_zero");
      textDelete(work, 1, 1);
    }
    if (work.length == 0) break;
    uint8_t first = textAt(work, 1);

    if (first >= '1' && first <= '9') {
      int n = 1;
      while (n < work.length && (isDigit(textAt(work, n + 1)) || textAt(work, n + 1) == '-')) ++n;
      ShortText run = textCopy(work, 1, n);
      textDelete(work, 1, n);
      speakNumberItem(run);
    } else if (isPhraseChar(first)) {
      int n = 1;
      while (n < work.length && isPhraseChar(textAt(work, n + 1))) ++n;
      ShortText run = textCopy(work, 1, n);
      textDelete(work, 1, n);
      speakPhrase(run);
      // A hyphen inside a compound word is not said.
      if (textAt(work, 1) == '-' && isLetter(textAt(work, 2))) textDelete(work, 1, 1);
    } else {
      uint8_t symbol = first;
      ShortText beforeRemoval = work;
      textDelete(work, 1, 1);
      if (symbol == previousSymbol) {
        ++repeatCount;
        if (repeatCount > symbolsSaidInARun) {
          playClick();
          symbol = ' ';
        }
      } else {
        repeatCount = 0;
        previousSymbol = symbol;
      }
      if (isPauseMark(symbol)) {
        speakSymbol(beforeRemoval);
      } else if (symbol != ' ' && symbol != 9 && !keyPressed()) {
        speakCharCode(symbol);
      }
    }
  }

  sound.fileNoWait = savedNoWait;
  if (!sound.fileNoWait) waitForSilence();
}

void showAndSpeak(const ShortText& text) {
  writeText(text);
  speakText(text);
}

void showAndSpeakLine(const ShortText& text) {
  showAndSpeak(text);
  writeLine();
}
