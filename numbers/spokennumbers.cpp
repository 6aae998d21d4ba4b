// Spoken numbers and clock: the recorded words of a number joined into one buffer and played as one
// sound, and the time of day with its hour and minute words.
#include "numbers/spokennumbers.h"

#include "common/files.h"
#include "common/programend.h"
#include "numbers/numberwords.h"
#include "platform/platform.h"
#include "sound/sound.h"
#include "speech/speech.h"
#include "synth/synth.h"

constexpr int baseNameLimit = 8;  // characters of a word file's base name, "_" included
constexpr int32_t wordRate = 11025;
constexpr int endMarkBytes = 2;  // " *" after the last word

static struct {
  uint8_t buffer[numberWordBufferBytes + 1];
  int filled = 0;
} words;

static void playAndWait(uint8_t* samples, int count) {
  if (count <= 0) return;
  playSamples(samples, static_cast<uint16_t>(count), wordRate, 8, 1);
  while (soundIsPlaying()) {
  }
}

static void flushWords() {
  playAndWait(words.buffer, words.filled);
  words.filled = 0;
}

static void readOrFail(HFILE file, uint8_t* destination, int count) {
  UINT got = _lread(file, destination, static_cast<UINT>(count));
  if (got != static_cast<UINT>(count)) {
    _lclose(file);
    fatalRuntimeError(errorDiskRead, "speakNumberWords");
  }
}

static void addWordFile(const ShortText& baseName) {
  ShortText path = synthSettings().synthLettersDirectory;
  textAppend(path, baseName);
  textAppend(path, ".wav");
  HFILE file = openFileForReading(path);
  if (file == HFILE_ERROR) return;
  int32_t size = fileSize(file) - wordFileHeaderBytes;
  if (size <= 0 || _llseek(file, wordFileHeaderBytes, 0) != wordFileHeaderBytes) {
    _lclose(file);  // no samples behind the header: the word adds nothing
    return;
  }
  if (words.filled + size > numberWordBufferBytes) flushWords();
  if (size > numberWordBufferBytes) {
    // A word longer than the buffer is heard alone, a buffer at a time, all of it.
    while (size > 0) {
      int chunk = size > numberWordBufferBytes ? numberWordBufferBytes : static_cast<int>(size);
      readOrFail(file, words.buffer, chunk);
      playAndWait(words.buffer, chunk);
      size -= chunk;
    }
  } else {
    readOrFail(file, words.buffer + words.filled, static_cast<int>(size));
    words.filled += static_cast<int>(size);
  }
  _lclose(file);
}

void speakNumberWords(const ShortText& text, uint8_t feminine) {
  words.filled = 0;
  ShortText work = textCopy(text, 1, shortTextCapacity - endMarkBytes);  // the end mark must fit
  textAppend(work, " *");
  int lastBlank = work.length - 1;  // the blank in front of the end mark
  int pos = 1;
  while (pos < lastBlank) {
    while (pos <= lastBlank && textAt(work, pos) == ' ') ++pos;
    if (pos >= lastBlank) break;
    ShortText word;
    while (textAt(work, pos) != ' ') {
      uint8_t c = textAt(work, pos);
      if (c == 227) c = 'a';  // ã
      if (c == 245) c = 'o';  // õ
      textAppendChar(word, static_cast<char>(c));
      ++pos;
    }
    bool lastWord = pos == lastBlank;
    // dezesseis and dezessete would share _dezesse without this.
    if (textEquals(word, "dezessete")) word = shortText("dezeset");
    ShortText baseName = shortText("_");
    textAppend(baseName, word);
    textTruncate(baseName, baseNameLimit);
    if (feminine == 1 && lastWord) {
      if (textEquals(baseName, "_um")) {
        baseName = shortText("_uma");
      } else if (textEquals(baseName, "_dois")) {
        baseName = shortText("_duas");
      }
    }
    addWordFile(baseName);
  }
  flushWords();
}

void speakHoursMinutes(uint16_t hours, uint16_t minutes) {
  speakNumberWords(numberToWords(hours), 1);
  playPrompt(hours <= 1 ? "_hora" : "_horas");
  if (minutes != 0) {
    speakNumberWords(numberToWords(minutes), 0);
    playPrompt(minutes == 1 ? "_minuto" : "_minutos");
  }
}

void speakClock() {
  int hour = 0, minute = 0, second = 0, hundredths = 0;
  dosGetTime(&hour, &minute, &second, &hundredths);
  speakHoursMinutes(static_cast<uint16_t>(hour), static_cast<uint16_t>(minute));
}
