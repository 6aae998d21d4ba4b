#include "hosts/window/windowkeys.h"

#include <SDL2/SDL_keycode.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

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
  int ch;  // the character the key carries by itself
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
    {"Space takes its text (a dead key before it makes it the accent)", SDLK_SPACE, 0, VK_SPACE, 0, ' ', true},
    {"Ctrl+Space", SDLK_SPACE, KMOD_LCTRL, VK_SPACE, C, ' ', false},
    {"letter", SDLK_a, 0, 'A', 0, 0, true},
    {"Shift+letter", SDLK_a, KMOD_LSHIFT | KMOD_CAPS, 'A', S, 0, true},
    {"Alt+letter", SDLK_x, KMOD_LALT, 'X', A, 0, true},
    {"digit", SDLK_7, 0, '7', 0, 0, true},
    {"Alt+digit", SDLK_0, KMOD_RALT, '0', A, 0, true},
    {"Ctrl+digit types nothing", SDLK_2, KMOD_LCTRL, '2', C, 0, false},
    // On X11 AltGr comes as Right Alt (KMOD_RALT), not as KMOD_MODE: by itself it is Alt, and only the
    // text that comes with a key tells AltGr from it (see the table of SDL's events below).
    {"Right Alt is Alt by itself", SDLK_q, KMOD_RALT, 'Q', A, 0, true},
    {"Mode switch is no modifier", SDLK_q, KMOD_MODE, 'Q', 0, 0, true},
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

// ---- the events SDL sends, as measured ---------------------------------------------------------------
// SDL 2.26 on X11 (Xvfb, setxkbmap -layout br -model abnt2, keys pressed by keycode through XTEST): the
// events as they came, in order, and what the host hands the platform for them. Right Alt is the
// Brazilian keyboard's AltGr (ISO_Level3_Shift) and SDL reports it as SDLK_RALT with KMOD_RALT; dead
// keys come as a key down of keycode 0x40000000 with no text, and the next key brings the composed
// letter. The US row was measured with setxkbmap -layout us, where Right Alt is Alt_R.

struct SdlStep {
  Uint32 type;  // SDL_KEYDOWN, SDL_KEYUP, SDL_TEXTINPUT
  int32_t sym;
  int scancode;
  unsigned mod;
  const char* text;  // UTF-8, for SDL_TEXTINPUT
};

constexpr int32_t rAlt = SDLK_RALT, lAlt = SDLK_LALT, lShift = SDLK_LSHIFT, lCtrl = SDLK_LCTRL;
constexpr int32_t deadKey = 0x40000000;  // what SDL makes of dead_acute and dead_tilde
constexpr unsigned RALT = KMOD_RALT, LALT = KMOD_LALT, LSHIFT = KMOD_LSHIFT, LCTRL = KMOD_LCTRL;

SdlStep down(int32_t sym, int scancode, unsigned mod) { return {SDL_KEYDOWN, sym, scancode, mod, nullptr}; }
SdlStep up(int32_t sym, int scancode, unsigned mod) { return {SDL_KEYUP, sym, scancode, mod, nullptr}; }
SdlStep text(const char* utf8) { return {SDL_TEXTINPUT, 0, 0, 0, utf8}; }

SDL_Event eventOf(const SdlStep& step) {
  SDL_Event e{};
  e.type = step.type;
  if (step.type == SDL_TEXTINPUT) {
    std::snprintf(e.text.text, sizeof e.text.text, "%s", step.text);
  } else {
    e.key.keysym.sym = step.sym;
    e.key.keysym.scancode = static_cast<SDL_Scancode>(step.scancode);
    e.key.keysym.mod = static_cast<Uint16>(step.mod);
  }
  return e;
}

// "+Q'/'" is a key down of VK Q with the character '/', "-Q[A]" its key up with Alt; Alt, Shift and
// Ctrl are the modifier keys themselves, "0" a key with no virtual key, other keys their VK in hex; a
// character outside ASCII is written in hex.
std::string describe(const PlatformKeyEvent& k) {
  std::string vk;
  switch (k.virtualKey) {
    case VK_MENU: vk = "Alt"; break;
    case VK_SHIFT: vk = "Shift"; break;
    case VK_CONTROL: vk = "Ctrl"; break;
    case VK_F4: vk = "F4"; break;
    case VK_SPACE: vk = "Space"; break;
    case 0: vk = "0"; break;
    default:
      if ((k.virtualKey >= 'A' && k.virtualKey <= 'Z') || (k.virtualKey >= '0' && k.virtualKey <= '9')) {
        vk = std::string(1, static_cast<char>(k.virtualKey));
      } else {
        char hex[8];
        std::snprintf(hex, sizeof hex, "%02X", k.virtualKey);
        vk = hex;
      }
  }
  std::string out = (k.down ? "+" : "-") + vk;
  if (k.modifiers != 0) {
    out += "[";
    if (k.modifiers & hostShift) out += "S";
    if (k.modifiers & hostCtrl) out += "C";
    if (k.modifiers & hostAlt) out += "A";
    out += "]";
  }
  if (k.character >= ' ' && k.character < 127) {
    out += std::string("'") + static_cast<char>(k.character) + "'";
  } else if (k.character != 0) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "'%02x'", k.character);
    out += hex;
  }
  return out;
}

// Runs the steps through the host's key path as its event loop does: a key down takes the text event
// right behind it.
std::string platformKeysFor(const std::vector<SdlStep>& steps, unsigned modState) {
  std::vector<SDL_Event> events;
  for (const SdlStep& step : steps) events.push_back(eventOf(step));
  std::string out;
  for (size_t i = 0; i < events.size(); ++i) {
    bool nextTaken = false;
    PlatformKeyEvent keys[platformKeysCapacity];
    int n = platformKeysOf(events[i], i + 1 < events.size() ? &events[i + 1] : nullptr, modState, &nextTaken, keys);
    for (int k = 0; k < n; ++k) out += (out.empty() ? "" : " ") + describe(keys[k]);
    if (nextTaken) ++i;
  }
  return out;
}

struct SdlCase {
  const char* what;
  std::vector<SdlStep> steps;
  std::string expected;
  unsigned modState = 0;  // SDL_GetModState() when a text without a key is handled
};

TEST(WindowKeys, EventsAsSdlSendsThemOnX11) {
  const SdlCase cases[] = {
      {"AltGr+Q types the slash",
       {down(rAlt, 230, RALT), down(SDLK_q, 20, RALT), text("/"), up(SDLK_q, 20, RALT), up(rAlt, 230, 0)},
       "+Alt[A] +Q'/' -Q[A] -Alt"},
      {"AltGr+W types the question mark",
       {down(rAlt, 230, RALT), down(SDLK_w, 26, RALT), text("?"), up(SDLK_w, 26, RALT), up(rAlt, 230, 0)},
       "+Alt[A] +W'?' -W[A] -Alt"},
      {"AltGr+Shift+Q (level four) types the slash",
       {down(rAlt, 230, RALT), down(lShift, 225, RALT | LSHIFT), down(SDLK_q, 20, RALT | LSHIFT), text("/"),
        up(SDLK_q, 20, RALT | LSHIFT), up(lShift, 225, RALT), up(rAlt, 230, 0)},
       "+Alt[A] +Shift[SA] +Q[S]'/' -Q[SA] -Shift[A] -Alt"},
      {"AltGr+E types the degree sign",
       {down(rAlt, 230, RALT), down(SDLK_e, 8, RALT), text("\xc2\xb0"), up(SDLK_e, 8, RALT), up(rAlt, 230, 0)},
       "+Alt[A] +E'b0' -E[A] -Alt"},
      {"AltGr+1 types the superscript one",
       {down(rAlt, 230, RALT), down(SDLK_1, 30, RALT), text("\xc2\xb9"), up(SDLK_1, 30, RALT), up(rAlt, 230, 0)},
       "+Alt[A] +1'b9' -1[A] -Alt"},
      {"Ctrl+AltGr+Q types nothing and is Ctrl+Alt+Q",
       {down(lCtrl, 224, LCTRL), down(rAlt, 230, LCTRL | RALT), down(SDLK_q, 20, LCTRL | RALT),
        up(SDLK_q, 20, LCTRL | RALT), up(rAlt, 230, LCTRL), up(lCtrl, 224, 0)},
       "+Ctrl[C] +Alt[CA] +Q[CA] -Q[CA] -Alt[C] -Ctrl"},
      {"Left Alt+F4",
       {down(lAlt, 226, LALT), down(SDLK_F4, 61, LALT), up(SDLK_F4, 61, LALT), up(lAlt, 226, 0)},
       "+Alt[A] +F4[A] -F4[A] -Alt"},
      {"Right Alt+F4 brings no text: Alt+F4",
       {down(rAlt, 230, RALT), down(SDLK_F4, 61, RALT), up(SDLK_F4, 61, RALT), up(rAlt, 230, 0)},
       "+Alt[A] +F4[A] -F4[A] -Alt"},
      {"Left Alt+X: SDL sends the letter as text, and it stays Alt+X",
       {down(lAlt, 226, LALT), down(SDLK_x, 27, LALT), text("x"), up(SDLK_x, 27, LALT), up(lAlt, 226, 0)},
       "+Alt[A] +X[A]'x' -X[A] -Alt"},
      {"Left Alt+Shift+X",
       {down(lAlt, 226, LALT), down(lShift, 225, LALT | LSHIFT), down(SDLK_x, 27, LALT | LSHIFT), text("X"),
        up(SDLK_x, 27, LALT | LSHIFT), up(lShift, 225, LALT), up(lAlt, 226, 0)},
       "+Alt[A] +Shift[SA] +X[SA]'X' -X[SA] -Shift[A] -Alt"},
      {"US keyboard: Right Alt+X brings the key's own letter, so it is Alt+X",
       {down(rAlt, 230, RALT), down(SDLK_x, 27, RALT), text("x"), up(SDLK_x, 27, RALT), up(rAlt, 230, 0)},
       "+Alt[A] +X[A]'x' -X[A] -Alt"},
      {"a plain letter", {down(SDLK_q, 20, 0), text("q"), up(SDLK_q, 20, 0)}, "+Q'q' -Q"},
      // A character code page 1252 lacks, from an input method or a key: VK_PACKET, which gets a beep.
      {"an emoji from an input method", {text("a\xf0\x9f\x98\x80")}, "+0'a' -0 +E7 -E7"},
      {"a key whose character 1252 lacks", {down(0x151, 51, 0), text("\xc5\x91"), up(0x151, 51, 0)}, "+E7 -E7"},
      {"Shift+letter",
       {down(lShift, 225, LSHIFT), down(SDLK_q, 20, LSHIFT), text("Q"), up(SDLK_q, 20, LSHIFT), up(lShift, 225, 0)},
       "+Shift[S] +Q[S]'Q' -Q[S] -Shift"},
      {"c cedilla, a key of its own", {down(0xe7, 51, 0), text("\xc3\xa7"), up(0xe7, 51, 0)}, "+0'e7'"},
      {"the ABNT2 slash key", {down(SDLK_SLASH, 135, 0), text("/"), up(SDLK_SLASH, 135, 0)}, "+BF'/' -BF"},
      {"dead acute, then a",
       {down(deadKey, 47, 0), up(deadKey, 47, 0), down(SDLK_a, 4, 0), text("\xc3\xa1"), up(SDLK_a, 4, 0)},
       "+A'e1' -A"},
      {"dead tilde, then a",
       {down(deadKey, 52, 0), up(deadKey, 52, 0), down(SDLK_a, 4, 0), text("\xc3\xa3"), up(SDLK_a, 4, 0)},
       "+A'e3' -A"},
      {"Shift+dead tilde (the circumflex), then e",
       {down(lShift, 225, LSHIFT), down(deadKey, 52, LSHIFT), up(deadKey, 52, LSHIFT), up(lShift, 225, 0),
        down(SDLK_e, 8, 0), text("\xc3\xaa"), up(SDLK_e, 8, 0)},
       "+Shift[S] -Shift +E'ea' -E"},
      {"AltGr+c cedilla (a dead acute there), then e",
       {down(rAlt, 230, RALT), down(0xe7, 51, RALT), up(0xe7, 51, RALT), up(rAlt, 230, 0), down(SDLK_e, 8, 0),
        text("\xc3\xa9"), up(SDLK_e, 8, 0)},
       "+Alt[A] -Alt +E'e9' -E"},
      {"dead tilde, then Space, types the tilde",
       {down(deadKey, 52, 0), up(deadKey, 52, 0), down(SDLK_SPACE, 44, 0), text("~"), up(SDLK_SPACE, 44, 0)},
       "+Space'~' -Space"},
      {"dead acute, then Space, types the apostrophe",
       {down(deadKey, 47, 0), up(deadKey, 47, 0), down(SDLK_SPACE, 44, 0), text("'"), up(SDLK_SPACE, 44, 0)},
       "+Space''' -Space"},
      {"dead acute twice types the acute accent",
       {down(deadKey, 47, 0), up(deadKey, 47, 0), down(deadKey, 47, 0), text("\xc2\xb4"), up(deadKey, 47, 0)},
       "+0'b4'"},
      {"dead tilde, then q: X composes nothing",
       {down(deadKey, 52, 0), up(deadKey, 52, 0), down(SDLK_q, 20, 0), up(SDLK_q, 20, 0)},
       "+Q -Q"},
      {"Space alone", {down(SDLK_SPACE, 44, 0), text(" "), up(SDLK_SPACE, 44, 0)}, "+Space' ' -Space"},
      // An input method hands its text over apart from the keys, and AltGr may still be held then.
      {"text without a key", {text("\xc3\xa9")}, "+0'e9' -0"},
      {"text without a key while AltGr is held", {text("/")}, "+0'/' -0", RALT},
      {"text without a key while Left Alt is held", {text("x")}, "+0[A]'x' -0[A]", LALT},
  };
  for (const SdlCase& c : cases) EXPECT_EQ(platformKeysFor(c.steps, c.modState), c.expected) << c.what;
}

}  // namespace
