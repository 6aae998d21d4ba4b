// The [VIDEO] settings, the delay and the clipboard.
#include <cstring>

#include "common/settingsnumber.h"
#include "console/consoleinternal.h"

constexpr int settingValueBytes = 80;  // as every setting of the suite is read
static const char settingsFile[] = "VERBIA.INI";

void readVideoSettings() {
  ConsoleState& console = consoleState();
  char value[settingValueBytes];
  bool slow = false;
  int32_t background = 0;
  int32_t foreground = 7;
  GetPrivateProfileString("VIDEO", "LENTO", "NAO", value, settingValueBytes, settingsFile);
  if (value[0] == 'S' || value[0] == 's') slow = true;
  GetPrivateProfileString("VIDEO", "CORFUNDO", "0", value, settingValueBytes, settingsFile);
  if (value[0] != 0) background = readSettingsNumber(value);
  GetPrivateProfileString("VIDEO", "CORLETRA", "7", value, settingValueBytes, settingsFile);
  if (value[0] != 0) foreground = readSettingsNumber(value);
  // Both as 16-bit values; only the low 8 bits of the combination are kept, so a foreground above
  // 15 spills into the background bits.
  uint16_t combined =
      static_cast<uint16_t>((static_cast<uint16_t>(background) << 4) | static_cast<uint16_t>(foreground));
  console.slowScroll = slow;
  console.textAttribute = static_cast<uint8_t>(combined & 0xFF);
}

void delayMs(uint16_t ms) {
  ConsoleState& console = consoleState();
  createConsoleWindow();
  console.timerFired = false;
  if (!console.created) return;
  HWND window = console.window;
  if (SetTimer(window, delayTimerId, ms, nullptr) == 0) return;
  while (!console.timerFired) {
    WaitMessage();
    keyPressed();
  }
  KillTimer(window, delayTimerId);
}

void copyToClipboard(const char* text) {
  if (text == nullptr) text = "";
  DWORD bytes = static_cast<DWORD>(std::strlen(text) + 1);
  // The block is made before the clipboard is emptied, so a block that cannot be had leaves the
  // clipboard's text as it was.
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes);
  if (block == 0) return;
  void* data = GlobalLock(block);
  if (data == nullptr) {
    GlobalFree(block);
    return;
  }
  std::memcpy(data, text, bytes);
  GlobalUnlock(block);
  if (!OpenClipboard(consoleState().window)) {
    GlobalFree(block);
    return;
  }
  EmptyClipboard();
  SetClipboardData(CF_TEXT, block);
  CloseClipboard();
}

void pasteFromClipboard(char* buffer, uint16_t capacity) {
  if (capacity == 0) return;
  if (!OpenClipboard(consoleState().window)) return;
  buffer[0] = 0;
  HANDLE data = GetClipboardData(CF_TEXT);
  if (data != 0) {
    const char* text = static_cast<const char*>(GlobalLock(data));
    if (text != nullptr) {
      // A block without its terminating zero is read only as far as it goes.
      size_t blockBytes = GlobalSize(data);
      size_t n = (blockBytes > 0 ? strnlen(text, blockBytes) : std::strlen(text)) + 1;
      if (n > capacity) n = capacity;
      std::memcpy(buffer, text, n - 1);
      buffer[n - 1] = 0;
      GlobalUnlock(data);
    }
  }
  CloseClipboard();
}
