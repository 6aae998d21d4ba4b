#include "hosts/window/windowkeys.h"

#include <SDL2/SDL_keycode.h>
#include <gtest/gtest.h>

#include "platform/host.h"
#include "platform/platform.h"

namespace {

constexpr unsigned S = hostShift, C = hostCtrl, A = hostAlt;

struct Case {
  const char* what;
  int32_t sym;
  unsigned sdlMods;
  int vk;
  unsigned mods;
  int ch;         // the character the key carries by itself
  bool takesText;
};

// The keys the console reads as DOS codes, the controls the platform makes itself, and the keys whose
// character comes from the text event.
const Case cases[] = {
    {"F1", SDLK_F1, 0, VK_F1, 0, 0, false},
    {"Ctrl+F1", SDLK_F1, KMOD_LCTRL, VK_F1, C, 0, false},
    {"Shift+F12", SDLK_F12, KMOD_RSHIFT, VK_F12, S, 0, false},
    {"Alt+F4", SDLK_F4, KMOD_LALT, VK_F4, A, 0, false},
    {"Ctrl+Shift+Insert", SDLK_INSERT, KMOD_LCTRL | KMOD_LSHIFT, VK_INSERT, C | S, 0, false},
    {"Delete", SDLK_DELETE, 0, VK_DELETE, 0, 0, false},
    {"Home", SDLK_HOME, 0, VK_HOME, 0, 0, false},
    {"End", SDLK_END, 0, VK_END, 0, 0, false},
    {"Page Up", SDLK_PAGEUP, KMOD_RCTRL, VK_PRIOR, C, 0, false},
    {"Page Down", SDLK_PAGEDOWN, 0, VK_NEXT, 0, 0, false},
    {"arrows", SDLK_LEFT, 0, VK_LEFT, 0, 0, false},
    {"Up", SDLK_UP, 0, VK_UP, 0, 0, false},
    {"Down", SDLK_DOWN, 0, VK_DOWN, 0, 0, false},
    {"Right", SDLK_RIGHT, 0, VK_RIGHT, 0, 0, false},
    {"Ctrl+Pause is Ctrl+Break", SDLK_PAUSE, KMOD_LCTRL, VK_CANCEL, C, 0, false},
    {"Pause", SDLK_PAUSE, 0, VK_PAUSE, 0, 0, false},
    {"Ctrl+A", SDLK_a, KMOD_LCTRL, 'A', C, 1, false},
    {"Ctrl+Shift+Z", SDLK_z, KMOD_LCTRL | KMOD_LSHIFT, 'Z', C | S, 26, false},
    {"Ctrl+C is a key, not a break", SDLK_c, KMOD_RCTRL, 'C', C, 3, false},
    {"Ctrl+Alt+Q types nothing", SDLK_q, KMOD_LCTRL | KMOD_LALT, 'Q', C | A, 0, false},
    {"Enter", SDLK_RETURN, 0, VK_RETURN, 0, 13, false},
    {"Ctrl+Enter", SDLK_RETURN, KMOD_LCTRL, VK_RETURN, C, 10, false},
    {"keypad Enter", SDLK_KP_ENTER, 0, VK_RETURN, 0, 13, false},
    {"Backspace", SDLK_BACKSPACE, 0, VK_BACK, 0, 8, false},
    {"Ctrl+Backspace", SDLK_BACKSPACE, KMOD_LCTRL, VK_BACK, C, 127, false},
    {"Tab", SDLK_TAB, 0, VK_TAB, 0, 9, false},
    {"Shift+Tab", SDLK_TAB, KMOD_LSHIFT, VK_TAB, S, 9, false},
    {"Ctrl+Tab", SDLK_TAB, KMOD_LCTRL, VK_TAB, C, 0, false},
    {"Esc", SDLK_ESCAPE, 0, VK_ESCAPE, 0, 27, false},
    {"Space", SDLK_SPACE, 0, VK_SPACE, 0, ' ', false},
    {"letter", SDLK_a, 0, 'A', 0, 0, true},
    {"Shift+letter", SDLK_a, KMOD_LSHIFT | KMOD_CAPS, 'A', S, 0, true},
    {"Alt+letter", SDLK_x, KMOD_LALT, 'X', A, 0, true},
    {"digit", SDLK_7, 0, '7', 0, 0, true},
    {"Alt+digit", SDLK_0, KMOD_RALT, '0', A, 0, true},
    {"Ctrl+digit types nothing", SDLK_2, KMOD_LCTRL, '2', C, 0, false},
    {"AltGr is no modifier", SDLK_q, KMOD_MODE, 'Q', 0, 0, true},
    {"a layout's own letter (c cedilla)", 0xE7, 0, 0, 0, 0, true},
    {"punctuation", SDLK_COMMA, 0, 0xBC, 0, 0, true},
    {"keypad digit with Num Lock", SDLK_KP_8, KMOD_NUM, 0x68, 0, 0, true},
    {"keypad without Num Lock is a cursor key", SDLK_KP_8, 0, VK_UP, 0, 0, false},
    {"keypad point without Num Lock is Delete", SDLK_KP_PERIOD, 0, VK_DELETE, 0, 0, false},
    {"Shift key", SDLK_LSHIFT, KMOD_LSHIFT, VK_SHIFT, S, 0, false},
    {"Ctrl key", SDLK_RCTRL, KMOD_RCTRL, VK_CONTROL, C, 0, false},
    {"Alt key", SDLK_LALT, KMOD_LALT, VK_MENU, A, 0, false},
};

TEST(WindowKeys, MapsSdlKeysToVirtualKeysModifiersAndCharacters) {
  for (const Case& c : cases) {
    WindowKey key = windowKeyOf(c.sym, c.sdlMods);
    EXPECT_EQ(key.virtualKey, c.vk) << c.what;
    EXPECT_EQ(key.modifiers, c.mods) << c.what;
    EXPECT_EQ(key.character, c.ch) << c.what;
    EXPECT_EQ(key.takesText, c.takesText) << c.what;
  }
}

// Every key of the console's table must reach it by its own virtual key, with and without modifiers.
TEST(WindowKeys, EveryFunctionAndCursorKeyHasItsVirtualKey) {
  const int32_t functionKeys[12] = {SDLK_F1, SDLK_F2, SDLK_F3, SDLK_F4,  SDLK_F5,  SDLK_F6,
                                    SDLK_F7, SDLK_F8, SDLK_F9, SDLK_F10, SDLK_F11, SDLK_F12};
  for (int i = 0; i < 12; ++i) EXPECT_EQ(windowKeyOf(functionKeys[i], KMOD_SHIFT).virtualKey, VK_F1 + i) << i;
  for (char letter = 'a'; letter <= 'z'; ++letter) {
    WindowKey key = windowKeyOf(letter, KMOD_LALT | KMOD_LCTRL);
    EXPECT_EQ(key.virtualKey, letter - 'a' + 'A');  // the Alt codes go by these
    EXPECT_EQ(windowKeyOf(letter, KMOD_LCTRL).character, letter - 'a' + 1);
  }
}

}  // namespace
