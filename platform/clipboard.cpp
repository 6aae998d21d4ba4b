// The clipboard, CF_TEXT only, on the host's clipboard (Latin-1 here; hosts convert at their edge).
// The clipboard owns the blocks handed to it and the block it hands out.
#include <cstring>

#include "platform/internal.h"

namespace {
constexpr int clipboardTextBytes = 65536;  // the longest text taken from the host, with its NUL
}

static struct {
  bool open = false;
  HGLOBAL owned = 0;
  char text[clipboardTextBytes];
} clipboard;

static void releaseOwned() {
  if (clipboard.owned != 0) GlobalFree(clipboard.owned);
  clipboard.owned = 0;
}

BOOL OpenClipboard(HWND) {
  if (clipboard.open) return FALSE;
  clipboard.open = true;
  return TRUE;
}

BOOL EmptyClipboard() {
  if (!clipboard.open) return FALSE;
  releaseOwned();
  return TRUE;
}

HANDLE SetClipboardData(UINT format, HANDLE data) {
  if (!clipboard.open || format != CF_TEXT || data == 0) return 0;
  const char* p = static_cast<const char*>(GlobalLock(data));
  if (p == nullptr) return 0;
  DWORD size = GlobalSize(data);
  DWORD n = 0;
  while (n < size && n < clipboardTextBytes - 1 && p[n] != 0) ++n;
  std::memcpy(clipboard.text, p, n);
  clipboard.text[n] = 0;
  GlobalUnlock(data);
  bool ok = host().clipboardSet(clipboard.text);
  if (clipboard.owned != data) releaseOwned();
  clipboard.owned = data;
  return ok ? data : 0;
}

HANDLE GetClipboardData(UINT format) {
  if (!clipboard.open || format != CF_TEXT) return 0;
  if (!host().clipboardGet(clipboard.text, clipboardTextBytes)) return 0;
  clipboard.text[clipboardTextBytes - 1] = 0;
  size_t n = std::strlen(clipboard.text);
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, static_cast<DWORD>(n + 1));
  if (block == 0) return 0;
  char* p = static_cast<char*>(GlobalLock(block));
  std::memcpy(p, clipboard.text, n + 1);
  GlobalUnlock(block);
  releaseOwned();
  clipboard.owned = block;
  return block;
}

BOOL CloseClipboard() {
  if (!clipboard.open) return FALSE;
  clipboard.open = false;
  return TRUE;
}

void resetClipboardForTest() {
  releaseOwned();
  clipboard.open = false;
}
