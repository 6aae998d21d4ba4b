// The program instance, its end, message boxes and the one formatting call the console needs.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/internal.h"

namespace {
constexpr int wvsprintfLimitBytes = 1024;  // the platform's limit for one formatted text
}

static struct {
  bool exiting = false;
  MessageBoxVoice boxVoice = nullptr;
} processState;

HINSTANCE platformInstance() { return 1; }
HINSTANCE platformPrevInstance() { return 0; }
int platformCmdShow() { return SW_SHOWNORMAL; }

void platformExitProcess(int exitCode) {
  if (!processState.exiting) {
    processState.exiting = true;
    host().shutdown(exitCode);
  }
  std::fflush(nullptr);
  std::exit(exitCode);
}

uint8_t platformCloseKey() { return host().closeKey; }

void installMessageBoxVoice(MessageBoxVoice voice) { processState.boxVoice = voice; }

void resetMiscForTest() { processState.boxVoice = nullptr; }

// Every message box of the program passes here, and only here: the host puts it up (the window and the
// terminal draw it themselves; see their READMEs), the voice speaks it and waits for the answer, or,
// without one, the box's own wait does, and the host takes it down. A box raised while another is up
// (an error in speaking the first) replaces it; the voice is asked again and knows it is.
int MessageBox(HWND, const char* text, const char* caption, UINT type) {
  noteActivity();
  if (text == nullptr) text = "";
  if (caption == nullptr) caption = "Erro";
  if (!host().messageBox(text, caption, type)) return IDOK;  // reported where nobody can answer
  if (processState.boxVoice == nullptr || !processState.boxVoice(text, caption, type)) waitForBoxAnswer();
  host().messageBoxDone();
  noteActivity();
  return IDOK;
}

void MessageBeep(UINT) { host().bell(); }

// args is an array of pointer-sized slots, one per conversion: a const char* for %s, an intptr_t for
// %d %u %x %X %c. Flags '-' and '0', a width and, for %s, a precision are understood; 'l' is ignored.
int wvsprintf(char* buffer, const char* format, const void* args) {
  if (buffer == nullptr) return 0;
  const uintptr_t* slot = static_cast<const uintptr_t*>(args);
  int n = 0;
  auto put = [&](char c) {
    if (n < wvsprintfLimitBytes - 1) buffer[n++] = c;
  };
  for (const char* f = format != nullptr ? format : ""; *f != 0; ++f) {
    if (*f != '%') {
      put(*f);
      continue;
    }
    ++f;
    bool left = false, zero = false;
    for (; *f == '-' || *f == '0'; ++f) (*f == '-' ? left : zero) = true;
    int width = 0, precision = -1;
    for (; *f >= '0' && *f <= '9'; ++f) width = width * 10 + (*f - '0');
    if (*f == '.') {
      precision = 0;
      for (++f; *f >= '0' && *f <= '9'; ++f) precision = precision * 10 + (*f - '0');
    }
    while (*f == 'l' || *f == 'h') ++f;
    char digits[32];
    const char* text = digits;
    int length = 0;
    switch (*f) {
      case 's': {
        text = slot != nullptr ? reinterpret_cast<const char*>(*slot++) : nullptr;
        if (text == nullptr) text = "(null)";
        length = static_cast<int>(std::strlen(text));
        if (precision >= 0 && length > precision) length = precision;
        zero = false;
        break;
      }
      case 'd':
      case 'i':
      case 'u':
      case 'x':
      case 'X': {
        intptr_t v = slot != nullptr ? static_cast<intptr_t>(*slot++) : 0;
        if (*f == 'd' || *f == 'i') {
          length = std::snprintf(digits, sizeof digits, "%ld", static_cast<long>(static_cast<int32_t>(v)));
        } else {
          const char* form = *f == 'u' ? "%lu" : *f == 'x' ? "%lx" : "%lX";
          length = std::snprintf(digits, sizeof digits, form, static_cast<unsigned long>(static_cast<uint32_t>(v)));
        }
        break;
      }
      case 'c': {
        digits[0] = static_cast<char>(slot != nullptr ? *slot++ : 0);
        length = 1;
        zero = false;
        break;
      }
      case '%':
        digits[0] = '%';
        length = 1;
        width = 0;
        break;
      case 0:
        --f;  // a lone '%' at the end
        continue;
      default:
        digits[0] = *f;
        length = 1;
        width = 0;
        break;
    }
    int pad = width > length ? width - length : 0;
    if (!left) {
      for (int i = 0; i < pad; ++i) put(zero ? '0' : ' ');
    }
    for (int i = 0; i < length; ++i) put(text[i]);
    if (left) {
      for (int i = 0; i < pad; ++i) put(' ');
    }
  }
  buffer[n] = 0;
  return n;
}
