// Text at the window host's edges: the program's Windows Latin-1 (code page 1252) against the desktop's
// UTF-8, for the title, the message boxes, the clipboard and typed text.
#pragma once
#include <cstdint>

// Line ends on the way: the program's CR LF (and a lone CR) become the desktop's LF when
// desktopLineEnds is set; otherwise they are kept as they are.
// Converts a NUL-terminated Latin-1 text into UTF-8 of at most size - 1 bytes and a NUL, never cutting
// a character in two. Control characters other than TAB and the line ends become '?'. Returns the
// bytes written, the NUL left out.
int latin1ToUtf8Text(const char* latin1, char* utf8, int size, bool desktopLineEnds);
// Converts NUL-terminated UTF-8 into Latin-1 of at most size - 1 characters and a NUL. A character 1252
// lacks becomes lacking ('?' unless told), or the precomposed letter when it is a combining accent that
// fits the letter before it (a + U+0301 gives á); a byte that is not part of valid UTF-8 is taken as a
// Latin-1 byte of its own. With programLineEnds, a lone LF becomes CR LF. Returns the characters
// written.
int utf8ToLatin1Text(const char* utf8, char* latin1, int size, bool programLineEnds, char lacking = '?');
// What the clipboard and the keys give the program in place of a character 1252 lacks: SUB, the control
// character that stands for one that cannot be had. The line editor leaves it out of a paste, with a
// beep; typed, it becomes VK_PACKET, which gets the beep too.
constexpr char substituteCharacter = 26;
