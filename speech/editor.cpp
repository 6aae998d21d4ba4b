// The spoken line editor: a one-line field on the console in which every key is heard.
#include <cstring>

#include "console/console.h"
#include "numbers/spokennumbers.h"
#include "sound/sound.h"
#include "speech/speech.h"
#include "speech/speechinternal.h"

// A paste fetches more than a field holds, so that a text that does not fit is told from one that
// does, even with control characters among it (which are left out).
constexpr int clipboardBufferBytes = 4 * shortTextCapacity;
constexpr uint8_t clipboardUntouched = 1;  // fills the paste buffer: no NUL in it means nothing arrived

struct Field {
  ShortText text;  // exactly maximumLength characters, blank-padded
  int column, row, maximumLength, visibleWidth;
  int position;      // 1 .. maximumLength + 1
  int firstVisible;  // index of the character shown in the field's first cell
};

static bool isLetter(uint8_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c >= 128; }
static bool isDigit(uint8_t c) { return c >= '0' && c <= '9'; }
static uint8_t upperAscii(uint8_t c) { return (c >= 'a' && c <= 'z') ? static_cast<uint8_t>(c - 32) : c; }

bool isPronounceable(const ShortText& word) {
  static const char consonants[] = "BCDFGHJKLMNPQRSTVXZ";
  for (int i = 1; i <= word.length; ++i) {
    uint8_t c = upperAscii(textAt(word, i));
    if (c == 0 || std::strchr(consonants, c) == nullptr) return true;
  }
  return false;
}

static int lastNonBlank(const Field& f) {
  int last = f.maximumLength;
  while (last >= 1 && textAt(f.text, last) == ' ') --last;
  return last;
}

static void blankFrom(Field& f, int from) {
  for (int i = from; i <= f.maximumLength; ++i) textSet(f.text, i, ' ');
}

static void drawVisible(const Field& f) {
  moveCursor(static_cast<int16_t>(f.column), static_cast<int16_t>(f.row));
  writeText(textCopy(f.text, f.firstVisible, f.visibleWidth));
}

static void deleteAtPosition(Field& f) {
  uint8_t removed = textAt(f.text, f.position);
  textDelete(f.text, f.position, 1);
  textAppendChar(f.text, ' ');
  drawVisible(f);
  playPrompt("_DEL");
  speakCharCode(removed);
}

static void insertCharacter(Field& f, uint8_t c) {
  if (f.position > f.maximumLength) {
    playBeep();
    return;
  }
  textInsert(f.text, shortTextChar(static_cast<char>(c)), f.position);
  textTruncate(f.text, f.maximumLength);
  // The echo goes to the cursor's cell while that is inside the field. Past its last visible cell the
  // view shifts at the next redraw, which shows the character; writing there would land beside the
  // field, or in the screen's last cell, where the console would scroll the whole screen up.
  int cell = f.position - f.firstVisible;
  if (cell < f.visibleWidth) {
    moveCursor(static_cast<int16_t>(f.column + cell), static_cast<int16_t>(f.row));
    writeConsoleChar(static_cast<char>(c));
  }
  if (echoTyping()) speakCharCode(c);
  ++f.position;
}

static void speakNextWord(Field& f) {
  int p = f.position;
  while (p <= f.maximumLength && textAt(f.text, p) == ' ') ++p;
  if (p > f.maximumLength) {
    playBeep();
    return;
  }
  uint8_t c = upperAscii(textAt(f.text, p));
  int end = p + 1;  // just after the run
  if (isLetter(c)) {
    while (end <= f.maximumLength && isLetter(textAt(f.text, end))) ++end;
    ShortText word = textCopy(f.text, p, end - p);
    if (isPronounceable(word)) {
      speakText(word);
    } else {
      spellText(word);  // consonants alone cannot be pronounced: say their letters
    }
  } else if (isDigit(c) || c == '-') {
    while (end <= f.maximumLength && isDigit(textAt(f.text, end))) ++end;
    speakText(textCopy(f.text, p, end - p));
  } else {
    spellText(textCopy(f.text, p, 1));
  }
  f.position = end;
}

static void moveToNextWord(Field& f) {
  int p = f.position;
  if (p <= f.maximumLength && textAt(f.text, p) != ' ') {
    if (isDigit(textAt(f.text, p))) {
      while (p <= f.maximumLength && isDigit(textAt(f.text, p))) ++p;
    } else {
      ++p;
      while (p <= f.maximumLength && isLetter(textAt(f.text, p))) ++p;
    }
  }
  while (p <= f.maximumLength && textAt(f.text, p) == ' ') ++p;
  if (p > f.maximumLength) {
    f.position = lastNonBlank(f) + 1;
    playBeep();
  } else {
    f.position = p;
    playClick();
  }
}

static void moveToPreviousWord(Field& f) {
  int q = f.position - 1;
  while (q >= 1 && textAt(f.text, q) == ' ') --q;
  if (q < 1) {
    f.position = 1;
    playBeep();
    return;
  }
  if (isDigit(textAt(f.text, q))) {
    while (q >= 1 && isDigit(textAt(f.text, q))) --q;
  } else {
    --q;
    while (q >= 1 && isLetter(textAt(f.text, q))) --q;
  }
  f.position = q + 1;
  playClick();
}

static void copyField(const Field& f) {
  ShortText used = textCopy(f.text, 1, lastNonBlank(f));
  copyToClipboard(used.chars);
}

static bool isControlCode(uint8_t c) { return c < 32 || c == 127; }

static void pasteField(Field& f) {
  char buffer[clipboardBufferBytes];
  // A clipboard that cannot be opened leaves the buffer as it was, and an opened one always ends what
  // it delivers with a NUL: without a NUL nothing arrived, and the field is kept rather than blanked.
  std::memset(buffer, clipboardUntouched, sizeof buffer);
  pasteFromClipboard(buffer, clipboardBufferBytes);
  if (std::memchr(buffer, 0, clipboardBufferBytes) == nullptr) return;
  blankFrom(f, 1);
  int count = 0;
  bool cut = false;  // something of the first line did not go in
  for (int i = 0; buffer[i] != 0 && buffer[i] != 13 && buffer[i] != 10; ++i) {
    uint8_t c = static_cast<uint8_t>(buffer[i]);
    // No control character goes into a name, where it would hide.
    if (isControlCode(c) || count == f.maximumLength) {
      cut = true;
      continue;
    }
    textSet(f.text, ++count, c);
  }
  f.position = count + 1;
  if (cut) playBeep();
}

static void changeSpeed() {
  playPrompt("_VELOC");
  uint8_t last;
  do {
    last = readKeyAndSpeak();
  } while (keyPressed());
  if (last == keyEscape || last == keyEnter) return;
  endSpeech();
  startSpeech(last - '0', soundDirectory());
}

// Acts on an extended key; returns true when the key ends the editing.
static bool extendedKey(Field& f, uint8_t code) {
  switch (code) {
    case extendedLeft:
      if (f.position > 1) {
        --f.position;
        speakCharCode(textAt(f.text, f.position));
      } else {
        playBeep();
      }
      return false;
    case extendedRight:
      if (f.position < f.maximumLength) {
        speakCharCode(textAt(f.text, f.position));
        ++f.position;
      } else {
        playBeep();
      }
      return false;
    case extendedHome: f.position = 1; return false;
    case extendedEnd: f.position = lastNonBlank(f) + 1; return false;
    case extendedDelete:
      // After the field's last place there is no character to remove: the beep says so.
      if (f.position <= f.maximumLength) {
        deleteAtPosition(f);
      } else {
        playBeep();
      }
      return false;
    case extendedF(1): speakNextWord(f); return false;
    case extendedF(4):
      speechState().echoTyping = !speechState().echoTyping;
      playPrompt(echoTyping() ? "_FALACI" : "_FALDLG");
      return false;
    case extendedCtrlF(4): changeSpeed(); return false;
    case extendedF(8): speakClock(); return false;
    case extendedCtrlRight: moveToNextWord(f); return false;
    case extendedCtrlLeft: moveToPreviousWord(f); return false;
    case extendedCtrlF(1): speakText(f.text); return false;
    case extendedCtrlInsert: copyField(f); return false;
    case extendedShiftInsert: pasteField(f); return false;
    case noCharacterKeyCode:  // a character with no code here cannot go in: heard as such, not lost unheard
      playBeep();
      return false;
    default: return true;
  }
}

// Acts on a single-byte key; returns true when the key ends the editing.
static bool characterKey(Field& f, uint8_t code) {
  switch (code) {
    case keyEnter:
    case keyCtrlEnter:
    case keyEscape:
    case keyTab: return true;
    case keyBackspace:
    case keyCtrlBackspace:  // erases too, rather than put an invisible character into a name
      if (f.position == 1) {
        playBeep();
      } else {
        --f.position;
        deleteAtPosition(f);
      }
      return false;
    case keyCtrlC:  // where the cursor stands
      speakText(textFromInt(f.position));
      return false;
    case keyCtrlD:
      blankFrom(f, f.position);
      playPrompt("_APFCPO");
      return false;
    case keyCtrlY:
      blankFrom(f, 1);
      f.position = 1;
      playPrompt("_CPOAPA");
      return false;
    case keySpeakField:  // other speaking programs fall silent first
      signalStopSpeech();
      waitForSilence();
      speakText(f.text);
      return false;
    case keyIgnored: return false;
    default:
      if (!isControlCode(code)) insertCharacter(f, code);
      return false;
  }
}

static uint8_t readEditingKey() {
  uint8_t code = readKey();
  stopSound();  // feedback still playing stops once the next key is read
  return code;
}

uint8_t editSpokenField(ShortText& text, int column, int row, int maximumLength, int visibleWidth) {
  Field f{};
  if (maximumLength > shortTextCapacity) maximumLength = shortTextCapacity;
  if (maximumLength < 1) maximumLength = 1;
  if (visibleWidth > maximumLength) visibleWidth = maximumLength;
  // A field wider than the rest of its row would wrap onto the next: it is shown up to the edge.
  if (column + visibleWidth - 1 > consoleColumns) visibleWidth = consoleColumns - column + 1;
  // On the last row the screen's last cell stays empty: writing there scrolls the screen. On any row a
  // field that holds more than it shows keeps the row's last cell for the cursor, which stands just
  // after the text shown while the text grows.
  bool scrolls = maximumLength > visibleWidth;
  if ((row == consoleRows || scrolls) && column + visibleWidth > consoleColumns) --visibleWidth;
  if (visibleWidth < 1) visibleWidth = 1;
  f.column = column;
  f.row = row;
  f.maximumLength = maximumLength;
  f.visibleWidth = visibleWidth;
  f.text = text;
  textTruncate(f.text, maximumLength);
  while (f.text.length < maximumLength) textAppendChar(f.text, ' ');
  f.position = 1;
  f.firstVisible = 1;

  uint8_t ending = 0;
  for (;;) {
    if (f.position < f.firstVisible) f.firstVisible = f.position;
    if (f.firstVisible + f.visibleWidth < f.position) f.firstVisible = f.position - f.visibleWidth;
    drawVisible(f);
    moveCursor(static_cast<int16_t>(f.column + f.position - f.firstVisible), static_cast<int16_t>(f.row));
    uint8_t code = readEditingKey();
    if (code == extendedKeyPrefix) {
      uint8_t second = readEditingKey();
      if (extendedKey(f, second)) {
        ending = second;
        break;
      }
    } else if (characterKey(f, code)) {
      ending = code;
      break;
    }
  }

  moveCursor(static_cast<int16_t>(f.column), static_cast<int16_t>(f.row));
  writeText(textCopy(f.text, 1, f.visibleWidth));
  moveCursor(static_cast<int16_t>(f.column), static_cast<int16_t>(f.row));
  text = textCopy(f.text, 1, lastNonBlank(f));
  return ending;
}

void readSpokenLine(ShortText& text) {
  textClear(text);
  // A name of today (a path of folders, a long title) fits whole; the field shows what fits to the
  // row's end and scrolls sideways.
  editSpokenField(text, cursorColumn(), cursorRow(), shortTextCapacity, consoleColumns);
  writeLine();
}
