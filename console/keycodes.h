// The DOS-style key codes of the console's keyboard, as readKey gives them: a character is its one
// byte; a function, cursor or editing key is extendedKeyPrefix followed by the key's code. Named once
// here: the console makes them, the speech front end and the generator read them.
#pragma once
#include <cstdint>

// ---- one byte ----
constexpr uint8_t extendedKeyPrefix = 0;  // the first byte of an extended key: its code follows
constexpr uint8_t keyCtrlC = 3;
constexpr uint8_t keyCtrlD = 4;
constexpr uint8_t keyBackspace = 8;
constexpr uint8_t keyTab = 9;
constexpr uint8_t keyCtrlEnter = 10;  // the console turns Ctrl+Enter's CR into LF
constexpr uint8_t keyEnter = 13;
constexpr uint8_t keyCtrlY = 25;
constexpr uint8_t keyEscape = 27;
constexpr uint8_t keyCtrlBackspace = 127;  // the console turns Ctrl+Backspace's BS into DEL
// Two characters the line editor takes as commands rather than letters, so neither can be typed into a
// field: î reads the whole field aloud (other speaking programs told to fall silent first), ï does
// nothing.
constexpr uint8_t keySpeakField = 238;
constexpr uint8_t keyIgnored = 239;

// ---- the second byte of an extended key ----
// F1 to F12 (n = 1..12) alone and with Ctrl.
constexpr uint8_t extendedF(int n) { return static_cast<uint8_t>(58 + n); }
constexpr uint8_t extendedCtrlF(int n) { return static_cast<uint8_t>(93 + n); }
constexpr uint8_t extendedHome = 71, extendedCtrlHome = 119;
constexpr uint8_t extendedUp = 72;
constexpr uint8_t extendedPageUp = 73, extendedCtrlPageUp = 132;
constexpr uint8_t extendedLeft = 75, extendedCtrlLeft = 115;
constexpr uint8_t extendedRight = 77, extendedCtrlRight = 116;
constexpr uint8_t extendedEnd = 79, extendedCtrlEnd = 117;
constexpr uint8_t extendedDown = 80;
constexpr uint8_t extendedPageDown = 81, extendedCtrlPageDown = 118;
constexpr uint8_t extendedInsert = 82, extendedCtrlInsert = 255, extendedShiftInsert = 254;
constexpr uint8_t extendedDelete = 83;  // also with Ctrl
// A character that has no code here (one outside Windows Latin-1, typed or pasted into a terminal or
// the window): our own code, beside the Insert row's 254 and 255.
constexpr uint8_t noCharacterKeyCode = 253;
