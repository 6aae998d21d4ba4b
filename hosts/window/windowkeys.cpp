#include "hosts/window/windowkeys.h"

#include <SDL2/SDL_keycode.h>

#include "hosts/window/windowtext.h"
#include "platform/host.h"
#include "platform/platform.h"

namespace {

// Virtual keys the console has no use for but that a key-up should still name.
constexpr int vkNumpad0 = 0x60, vkMultiply = 0x6A, vkAdd = 0x6B, vkSubtract = 0x6D, vkDecimal = 0x6E, vkDivide = 0x6F,
              vkOem1 = 0xBA, vkOemPlus = 0xBB, vkOemComma = 0xBC, vkOemMinus = 0xBD, vkOemPeriod = 0xBE, vkOem2 = 0xBF,
              vkOem3 = 0xC0, vkOem4 = 0xDB, vkOem5 = 0xDC, vkOem6 = 0xDD, vkOem7 = 0xDE, vkCapital = 0x14,
              vkNumlock = 0x90, vkScroll = 0x91;

struct KeyRow {
  int32_t sym;
  int virtualKey;
};

const KeyRow keyRows[] = {
    {SDLK_F1, VK_F1},
    {SDLK_F2, VK_F2},
    {SDLK_F3, VK_F3},
    {SDLK_F4, VK_F4},
    {SDLK_F5, VK_F5},
    {SDLK_F6, VK_F6},
    {SDLK_F7, VK_F7},
    {SDLK_F8, VK_F8},
    {SDLK_F9, VK_F9},
    {SDLK_F10, VK_F10},
    {SDLK_F11, VK_F11},
    {SDLK_F12, VK_F12},
    {SDLK_INSERT, VK_INSERT},
    {SDLK_DELETE, VK_DELETE},
    {SDLK_HOME, VK_HOME},
    {SDLK_END, VK_END},
    {SDLK_PAGEUP, VK_PRIOR},
    {SDLK_PAGEDOWN, VK_NEXT},
    {SDLK_UP, VK_UP},
    {SDLK_DOWN, VK_DOWN},
    {SDLK_LEFT, VK_LEFT},
    {SDLK_RIGHT, VK_RIGHT},
    {SDLK_RETURN, VK_RETURN},
    {SDLK_KP_ENTER, VK_RETURN},
    {SDLK_BACKSPACE, VK_BACK},
    {SDLK_TAB, VK_TAB},
    {SDLK_ESCAPE, VK_ESCAPE},
    {SDLK_SPACE, VK_SPACE},
    {SDLK_PAUSE, VK_PAUSE},
    {SDLK_LSHIFT, VK_SHIFT},
    {SDLK_RSHIFT, VK_SHIFT},
    {SDLK_LCTRL, VK_CONTROL},
    {SDLK_RCTRL, VK_CONTROL},
    {SDLK_LALT, VK_MENU},
    {SDLK_RALT, VK_MENU},
    {SDLK_CAPSLOCK, vkCapital},
    {SDLK_NUMLOCKCLEAR, vkNumlock},
    {SDLK_SCROLLLOCK, vkScroll},
    {SDLK_KP_MULTIPLY, vkMultiply},
    {SDLK_KP_PLUS, vkAdd},
    {SDLK_KP_MINUS, vkSubtract},
    {SDLK_KP_DIVIDE, vkDivide},
    // The main keyboard's punctuation, by the codes of a US layout; only their characters matter here.
    {SDLK_SEMICOLON, vkOem1},
    {SDLK_EQUALS, vkOemPlus},
    {SDLK_COMMA, vkOemComma},
    {SDLK_MINUS, vkOemMinus},
    {SDLK_PERIOD, vkOemPeriod},
    {SDLK_SLASH, vkOem2},
    {SDLK_BACKQUOTE, vkOem3},
    {SDLK_LEFTBRACKET, vkOem4},
    {SDLK_BACKSLASH, vkOem5},
    {SDLK_RIGHTBRACKET, vkOem6},
    {SDLK_QUOTE, vkOem7},
};

// The keypad's digits and point: numbers with Num Lock on, the cursor keys they are marked with off.
struct KeypadRow {
  int32_t sym;
  int withNumLock, withoutNumLock;
};

const KeypadRow keypadRows[] = {
    {SDLK_KP_0, vkNumpad0 + 0, VK_INSERT},  {SDLK_KP_1, vkNumpad0 + 1, VK_END},
    {SDLK_KP_2, vkNumpad0 + 2, VK_DOWN},    {SDLK_KP_3, vkNumpad0 + 3, VK_NEXT},
    {SDLK_KP_4, vkNumpad0 + 4, VK_LEFT},    {SDLK_KP_5, vkNumpad0 + 5, 0x0C},  // VK_CLEAR
    {SDLK_KP_6, vkNumpad0 + 6, VK_RIGHT},   {SDLK_KP_7, vkNumpad0 + 7, VK_HOME},
    {SDLK_KP_8, vkNumpad0 + 8, VK_UP},      {SDLK_KP_9, vkNumpad0 + 9, VK_PRIOR},
    {SDLK_KP_PERIOD, vkDecimal, VK_DELETE},
};

int virtualKeyOf(int32_t sym, unsigned sdlModifiers) {
  if (sym >= SDLK_a && sym <= SDLK_z) return 'A' + (sym - SDLK_a);
  if (sym >= SDLK_0 && sym <= SDLK_9) return sym;
  for (const KeypadRow& row : keypadRows) {
    if (row.sym == sym) return (sdlModifiers & KMOD_NUM) != 0 ? row.withNumLock : row.withoutNumLock;
  }
  for (const KeyRow& row : keyRows) {
    if (row.sym == sym) return row.virtualKey;
  }
  return 0;
}

// Keys that type what the layout puts on them; the others (function, cursor, lock and modifier keys)
// never take a text event, so a stray one cannot become a second character.
bool makesText(int vk) {
  return vk == 0 || (vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z') || (vk >= vkNumpad0 && vk <= vkDivide) ||
         (vk >= vkOem1 && vk <= vkOem7);
}

}  // namespace

unsigned hostModifiersOf(unsigned sdlModifiers) {
  unsigned mods = 0;
  if ((sdlModifiers & KMOD_SHIFT) != 0) mods |= hostShift;
  if ((sdlModifiers & KMOD_CTRL) != 0) mods |= hostCtrl;
  if ((sdlModifiers & KMOD_ALT) != 0) mods |= hostAlt;
  return mods;
}

WindowKey windowKeyOf(int32_t sym, unsigned sdlModifiers) {
  WindowKey key{virtualKeyOf(sym, sdlModifiers), hostModifiersOf(sdlModifiers), 0, false};
  bool ctrl = (key.modifiers & hostCtrl) != 0, alt = (key.modifiers & hostAlt) != 0;
  int vk = key.virtualKey;
  if (vk == VK_PAUSE && ctrl) {
    key.virtualKey = VK_CANCEL;  // Ctrl+Break: the keyboard sends Pause with Ctrl held
  } else if (vk == vkScroll && ctrl) {
    key.virtualKey = VK_CANCEL;
  } else if (vk >= 'A' && vk <= 'Z' && ctrl) {
    key.character = alt ? 0 : static_cast<uint8_t>(vk - 'A' + 1);
  } else if (vk == VK_RETURN) {
    key.character = ctrl ? 10 : 13;
  } else if (vk == VK_BACK) {
    key.character = ctrl ? 127 : 8;
  } else if (vk == VK_TAB) {
    key.character = ctrl ? 0 : 9;
  } else if (vk == VK_ESCAPE) {
    key.character = 27;
  } else if (vk == VK_SPACE) {
    key.character = ' ';
    key.takesText = !ctrl;
  } else {
    key.takesText = !ctrl && makesText(vk);
  }
  return key;
}

namespace {

// Is c what the key types by itself or with Shift alone? sym is the key's character in the current
// layout, the lower-case one for a letter; for other keys the shifted character is not known.
bool isKeysOwnCharacter(int32_t sym, uint8_t c) {
  if (sym <= 0 || sym > 0xff) return false;
  if (c == sym) return true;
  bool asciiLetter = sym >= 'a' && sym <= 'z';
  bool latin1Letter = sym >= 0xe0 && sym <= 0xfe && sym != 0xf7;
  return (asciiLetter || latin1Letter) && c == sym - 32;
}

int addKey(PlatformKeyEvent* out, int n, int vk, bool down, unsigned modifiers, uint8_t character) {
  out[n] = PlatformKeyEvent{vk, down, modifiers, character};
  return n + 1;
}

// Each printable character of a text as a key of its own, down and up; one code page 1252 lacks (an
// emoji) as VK_PACKET without a character, which the program answers with a beep rather than a '?'.
int addText(PlatformKeyEvent* out, int n, const uint8_t* latin1, int count, unsigned modifiers) {
  for (int i = 0; i < count; ++i) {
    if (latin1[i] == static_cast<uint8_t>(substituteCharacter)) {
      n = addKey(out, n, VK_PACKET, true, modifiers, 0);
      n = addKey(out, n, VK_PACKET, false, modifiers, 0);
      continue;
    }
    if (latin1[i] < ' ' || latin1[i] == 0x7f) continue;
    n = addKey(out, n, 0, true, modifiers, latin1[i]);
    n = addKey(out, n, 0, false, modifiers, 0);
  }
  return n;
}

bool onlyRightAlt(unsigned sdlModifiers) {
  return (sdlModifiers & KMOD_RALT) != 0 && (sdlModifiers & (KMOD_LALT | KMOD_CTRL)) == 0;
}

}  // namespace

int platformKeysOf(const SDL_Event& event, const SDL_Event* next, unsigned modState, bool* nextTaken,
                   PlatformKeyEvent out[platformKeysCapacity]) {
  *nextTaken = false;
  uint8_t text[textEventCharacters];
  int n = 0;
  if (event.type == SDL_TEXTINPUT) {
    int count = utf8ToLatin1Text(event.text.text, reinterpret_cast<char*>(text), textEventCharacters, false,
                                 substituteCharacter);
    unsigned modifiers = hostModifiersOf(modState);
    if (onlyRightAlt(modState)) modifiers &= ~hostAlt;
    return addText(out, 0, text, count, modifiers);
  }
  if (event.type == SDL_KEYUP) {
    WindowKey key = windowKeyOf(event.key.keysym.sym, event.key.keysym.mod);
    if (key.virtualKey != 0) n = addKey(out, n, key.virtualKey, false, key.modifiers, 0);
    return n;
  }
  if (event.type != SDL_KEYDOWN) return 0;
  const SDL_Keysym& keysym = event.key.keysym;
  WindowKey key = windowKeyOf(keysym.sym, keysym.mod);
  int textCount = 0;
  // The platform wants the character with the key, as its own keyboard gives it.
  if (next != nullptr && next->type == SDL_TEXTINPUT) {
    *nextTaken = true;
    textCount = utf8ToLatin1Text(next->text.text, reinterpret_cast<char*>(text), textEventCharacters, false,
                                 substituteCharacter);
    if (!key.takesText) textCount = 0;  // the platform's own character (or none) wins
  }
  if (textCount > 0 && onlyRightAlt(keysym.mod) && !isKeysOwnCharacter(keysym.sym, text[0])) {
    key.modifiers &= ~hostAlt;  // AltGr chose the character: no Alt shortcut
  }
  int used = 0;
  if (key.takesText && textCount > 0 && text[0] >= ' ') {
    key.character = text[0];
    used = 1;
  }
  if (key.virtualKey != 0 || key.character != 0) n = addKey(out, n, key.virtualKey, true, key.modifiers, key.character);
  return addText(out, n, text + used, textCount - used, key.modifiers);
}
