// The keyboard: the platform's key messages become DOS-style codes in a 64-byte buffer (with room
// behind it for the keys of a paste), read one byte at a time; lines are read with echo for the
// standard input.
#include <cstring>

#include "console/consoleinternal.h"

constexpr int keyBufferBytes = 64;
// Keys that come while the buffer is full wait behind it, in their order, rather than being dropped: a
// name pasted into a terminal arrives all at once, and a key lost from it (its Enter, say) would leave
// the user waiting in silence. Only a flood beyond this too is cut, the newest keys first.
constexpr int waitingKeyBytes = 4096;
constexpr int queuedKeyLimit = keyBufferBytes + waitingKeyBytes;  // bytes

struct KeyTableRow {
  uint16_t virtualKey;
  uint8_t plainCode;
  uint8_t ctrlCode;  // extendedCtrlInsert also marks the one key whose code changes with Shift
};

static const KeyTableRow keyTable[] = {
    {VK_F1, extendedF(1), extendedCtrlF(1)},
    {VK_F2, extendedF(2), extendedCtrlF(2)},
    {VK_F3, extendedF(3), extendedCtrlF(3)},
    {VK_F4, extendedF(4), extendedCtrlF(4)},
    {VK_F5, extendedF(5), extendedCtrlF(5)},
    {VK_F6, extendedF(6), extendedCtrlF(6)},
    {VK_F7, extendedF(7), extendedCtrlF(7)},
    {VK_F8, extendedF(8), extendedCtrlF(8)},
    {VK_F9, extendedF(9), extendedCtrlF(9)},
    {VK_F10, extendedF(10), extendedCtrlF(10)},
    {VK_F11, extendedF(11), extendedCtrlF(11)},
    {VK_F12, extendedF(12), extendedCtrlF(12)},
    {VK_INSERT, extendedInsert, extendedCtrlInsert},
    {VK_DELETE, extendedDelete, extendedDelete},
    {VK_HOME, extendedHome, extendedCtrlHome},
    {VK_END, extendedEnd, extendedCtrlEnd},
    {VK_PRIOR, extendedPageUp, extendedCtrlPageUp},
    {VK_NEXT, extendedPageDown, extendedCtrlPageDown},
    {VK_UP, extendedUp, extendedUp},
    {VK_DOWN, extendedDown, extendedDown},
    {VK_LEFT, extendedLeft, extendedCtrlLeft},
    {VK_RIGHT, extendedRight, extendedCtrlRight},
};

// Alt codes of the letter keys A..Z and of the digit keys 0..9.
static const uint8_t altLetterCodes[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                           49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
static const uint8_t altDigitCodes[10] = {129, 120, 121, 122, 123, 124, 125, 126, 127, 128};

static struct {
  // The buffer proper, then the keys waiting behind it: one queue, oldest first.
  uint8_t keyBuffer[queuedKeyLimit] = {};
  uint16_t keyCount = 0;
} keyboard;

static bool isDown(int virtualKey) { return GetKeyState(virtualKey) < 0; }

static void queueByte(uint8_t code) { keyboard.keyBuffer[keyboard.keyCount++] = code; }

// An extended key needs two free places; with one left it is dropped.
static bool roomForExtendedKey() { return keyboard.keyCount <= queuedKeyLimit - 2; }

void translateChar(WPARAM wParam) {
  if (keyboard.keyCount >= queuedKeyLimit) return;
  uint8_t c = static_cast<uint8_t>(wParam & 0xFF);
  if (isDown(VK_CONTROL)) {
    if (c == keyBackspace)
      c = keyCtrlBackspace;
    else if (c == keyEnter)
      c = keyCtrlEnter;
  }
  queueByte(c);
}

bool translateKeyDown(WPARAM wParam) {
  ConsoleState& console = consoleState();
  const int key = static_cast<int>(wParam & 0xFF);
  if (console.breakKeysEnabled && key == VK_CANCEL) endWithBreak();
  const bool alt = isDown(VK_MENU);
  const bool digitKey = key >= '0' && key <= '9';
  const bool letterKey = key >= 'A' && key <= 'Z';
  if (alt && (digitKey || letterKey)) {
    if (roomForExtendedKey()) {
      queueByte(extendedKeyPrefix);
      queueByte(digitKey ? altDigitCodes[key - '0'] : altLetterCodes[key - 'A']);
    }
    return true;
  }
  const bool ctrl = isDown(VK_CONTROL);
  // Alt+Tab and Alt+Esc belong to the platform's task switching.
  if (!ctrl && alt && (key == VK_TAB || key == VK_ESCAPE)) return false;
  if (!roomForExtendedKey()) return true;
  if (key == VK_PACKET) {
    // A character we have no byte for: the reader hears of it, rather than nothing at all.
    queueByte(extendedKeyPrefix);
    queueByte(noCharacterKeyCode);
    return true;
  }
  for (const KeyTableRow& row : keyTable) {
    if (row.virtualKey != key) continue;
    uint8_t code = row.plainCode;
    if (ctrl)
      code = row.ctrlCode;
    else if (row.ctrlCode == extendedCtrlInsert && isDown(VK_SHIFT))
      code = extendedShiftInsert;
    queueByte(extendedKeyPrefix);
    queueByte(code);
    break;
  }
  return true;
}

void focusGained() {
  ConsoleState& console = consoleState();
  console.focused = true;
  if (console.keyWait) showCaret();
}

void focusLost() {
  ConsoleState& console = consoleState();
  if (console.keyWait) hideCaret();
  console.focused = false;
}

bool keyPressed() {
  pumpMessages();
  return keyboard.keyCount > 0;
}

uint8_t readKey() {
  ConsoleState& console = consoleState();
  if (!keyPressed()) {
    console.keyWait = true;
    if (console.focused) showCaret();
    do {
      WaitMessage();
    } while (!keyPressed());
    if (console.focused) hideCaret();
    console.keyWait = false;
  }
  uint8_t code = keyboard.keyBuffer[0];
  --keyboard.keyCount;
  std::memmove(keyboard.keyBuffer, keyboard.keyBuffer + 1, keyboard.keyCount);
  return code;
}

int peekKey() { return keyPressed() ? keyboard.keyBuffer[0] : -1; }

void dropWaitingKeys(bool (*keep)(uint8_t code)) {
  keyPressed();
  int kept = 0;
  for (int i = 0; i < keyboard.keyCount; ++i) {
    uint8_t code = keyboard.keyBuffer[i];
    if (code == extendedKeyPrefix) {
      ++i;  // an extended key: its code goes with it
    } else if (keep(code)) {
      keyboard.keyBuffer[kept++] = code;
    }
  }
  keyboard.keyCount = static_cast<uint16_t>(kept);
}

uint16_t readConsoleLine(char* buffer, uint16_t capacity) {
  const int textRoom = static_cast<int>(capacity) - 2;  // the line end takes two places
  int count = 0;
  for (;;) {
    uint8_t c = readKey();
    if (c == keyEnter) break;
    if (c == keyBackspace) {
      if (count > 0) {
        --count;
        writeConsoleChar(8);
      }
    } else if (c >= 32 && count < textRoom) {
      buffer[count++] = static_cast<char>(c);
      writeConsoleChar(static_cast<char>(c));
    }
  }
  // A buffer too small for CR LF gets as much of the line end as fits, never more.
  if (count < capacity) buffer[count++] = 13;
  if (count < capacity) buffer[count++] = 10;
  writeConsoleChar(13);
  writeConsoleChar(10);
  return static_cast<uint16_t>(count);
}

uint16_t queuedKeyCount() { return keyboard.keyCount; }

uint8_t queuedKeyAt(int index) { return index >= 0 && index < keyboard.keyCount ? keyboard.keyBuffer[index] : 0; }

void resetKeyboardForTest() { keyboard.keyCount = 0; }
