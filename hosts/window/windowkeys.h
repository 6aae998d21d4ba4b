// SDL key events to the platform's key events: the virtual key of an SDL keycode, the modifiers, and
// the Windows Latin-1 character the key makes, as the platform's keyboard would make it.
#pragma once
#include <SDL2/SDL_events.h>

#include <cstdint>

constexpr int textEventCharacters = 64;  // Latin-1 characters of one text event (SDL sends 32 bytes)
constexpr int platformKeysCapacity = 1 + 2 * textEventCharacters;  // events of one SDL event, at most

struct WindowKey {
  int virtualKey;      // VK_ code; 0 for a key the platform has no code for
  unsigned modifiers;  // hostShift | hostCtrl | hostAlt
  uint8_t character;   // the character the key makes, 0 for none
  bool takesText;      // the text event that follows the key, if any, belongs to it
};

// One key event as the platform takes it (platformPostKey's arguments).
struct PlatformKeyEvent {
  int virtualKey;
  bool down;
  unsigned modifiers;
  uint8_t character;
};

// The host modifiers of an SDL modifier state (SDL_Keymod). SDL's MODE is none of them: it only
// chooses the character, which the text event brings. Right Alt counts as Alt here; whether it was
// AltGr is told by the text that comes with a key (platformKeysOf).
unsigned hostModifiersOf(unsigned sdlModifiers);

// The key of an SDL_KEYDOWN or SDL_KEYUP: sym is the SDL_Keycode, sdlModifiers the event's SDL_Keymod.
// Keys whose character the platform makes itself (Ctrl+letter 1..26, Enter 13 and Ctrl+Enter 10,
// Backspace 8 and Ctrl+Backspace 127, Tab 9, Esc 27) carry it here and take no text; Space carries 32
// and takes its text, which is the accent when a dead key came before it (dead tilde, Space: "~").
// For the others takesText says whether the text event after the key down gives its character (never
// while Ctrl is held: a Ctrl key types nothing but the controls above). Ctrl+Pause is VK_CANCEL.
WindowKey windowKeyOf(int32_t sym, unsigned sdlModifiers);

// The platform's key events for one SDL event, as SDL delivers them on X11:
// - a key down, with the text event SDL queued right behind it when next is one (*nextTaken is then
//   set): the key with its character, then each further character of the text as a key of its own.
//   Right Alt held without Left Alt and Ctrl is AltGr, no modifier, when the text is not the key's own
//   character (AltGr+Q on a Brazilian keyboard: "/"); with the key's own character or with no text it
//   is Alt (Alt+X on a keyboard whose Right Alt is Alt, Alt+F4);
// - a key up;
// - a text event that came without a key (an input method, a compose sequence), each character a key
//   of its own, with the modifiers of modState (SDL_GetModState then) less a Right Alt.
// Other events give none. Returns the count.
int platformKeysOf(const SDL_Event& event, const SDL_Event* next, unsigned modState, bool* nextTaken,
                   PlatformKeyEvent out[platformKeysCapacity]);
