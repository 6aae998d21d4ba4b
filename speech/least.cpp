// The least front end that lets a program of the suite run: settings complete, prompts and speech
// silent, the editor a plain field with typing, Backspace and Enter. The speech front end proper
// replaces this file.
#include "console/console.h"
#include "speech/speech.h"

static struct {
  bool echoTyping = true;
  bool started = false;
} frontEnd;

void resetSpeechDefaults() { frontEnd.echoTyping = true; }

bool echoTyping() { return frontEnd.echoTyping; }

void startSpeech(int, const ShortText&) { frontEnd.started = true; }

void endSpeech() { frontEnd.started = false; }

void playPrompt(const ShortText&) {}

uint8_t readKeyAndSpeak() { return readKey(); }

bool isSpeaking() { return false; }

void showAndSpeakLine(const ShortText& text) { writeLine(text); }

void readSpokenLine(ShortText& text) {
  textClear(text);
  int column = cursorColumn();
  int row = cursorRow();
  int room = 81 - column;
  for (;;) {
    moveCursor(static_cast<int16_t>(column + text.length), static_cast<int16_t>(row));
    uint8_t key = readKey();
    if (key == 0) {
      readKey();  // the extended key's code: no editing meaning here
      continue;
    }
    if (key == 13 || key == 10 || key == 27 || key == 9) break;
    if (key == 8) {
      if (text.length == 0) continue;
      textTruncate(text, text.length - 1);
      moveCursor(static_cast<int16_t>(column + text.length), static_cast<int16_t>(row));
      writeConsoleChar(' ');
      continue;
    }
    if (key < 32 || key == 238 || key == 239) continue;
    if (text.length >= room) continue;
    writeConsoleChar(static_cast<char>(key));
    textAppendChar(text, static_cast<char>(key));
  }
  while (text.length > 0 && text.chars[text.length - 1] == ' ') textTruncate(text, text.length - 1);
  moveCursor(static_cast<int16_t>(column + text.length), static_cast<int16_t>(row));
  writeLine();
}
