// SDL key events to the platform's key events: the virtual key of an SDL keycode, the modifiers, and
// the Windows Latin-1 character the key makes, as the platform's keyboard would make it.
#pragma once
#include <cstdint>

struct WindowKey {
  int virtualKey;      // VK_ code; 0 for a key the platform has no code for
  unsigned modifiers;  // hostShift | hostCtrl | hostAlt
  uint8_t character;   // the character the key makes, 0 for none
  bool takesText;      // the text event that follows the key, if any, belongs to it
};

// The host modifiers of an SDL modifier state (SDL_Keymod). AltGr (SDL's MODE) is none of them: it
// only chooses the character, which the text event brings.
unsigned hostModifiersOf(unsigned sdlModifiers);

// The key of an SDL_KEYDOWN or SDL_KEYUP: sym is the SDL_Keycode, sdlModifiers the event's SDL_Keymod.
// Keys whose character the platform makes itself (Ctrl+letter 1..26, Enter 13 and Ctrl+Enter 10,
// Backspace 8 and Ctrl+Backspace 127, Tab 9, Esc 27, Space 32) carry it here and take no text; for
// the others takesText says whether the text event after the key down gives its character (never
// while Ctrl is held: a Ctrl key types nothing but the controls above). Ctrl+Pause is VK_CANCEL.
WindowKey windowKeyOf(int32_t sym, unsigned sdlModifiers);
