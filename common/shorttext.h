// ShortText: the unit of all text handling. A byte string of at most 255 characters in the Windows
// Latin-1 character set, counted from 1. Every operation that would make a longer text keeps its first
// 255 characters without notice. The bytes are always followed by a NUL so that chars can be handed to
// calls that want a C string.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr int shortTextCapacity = 255;  // characters

struct ShortText {
  // Only the length and the terminating NUL are set: texts are made and copied on every line of a
  // conversion, and clearing all 256 bytes each time would cost more than the work itself.
  ShortText() : length(0) { chars[0] = 0; }
  uint8_t length;
  char chars[shortTextCapacity + 1];  // chars[0..length-1], then NUL; bytes after it are undefined
};

// Construction: the first 255 bytes of a C string or of a byte range.
ShortText shortText(const char* cString);
ShortText shortText(const char* bytes, size_t count);
ShortText shortTextChar(char c);

// Character at 1-based position pos as an unsigned byte; 0 when pos lies outside 1..length.
uint8_t textAt(const ShortText& text, int pos);
// Sets the character at 1-based pos; positions outside 1..length are ignored.
void textSet(ShortText& text, int pos, uint8_t c);

void textClear(ShortText& text);
void textAppend(ShortText& text, const ShortText& tail);
void textAppend(ShortText& text, const char* cString);
void textAppendChar(ShortText& text, char c);
// Pascal Copy: count characters from start (1-based); out-of-range parts give fewer or none.
ShortText textCopy(const ShortText& text, int start, int count);
// Pascal Delete: removes count characters from start; out-of-range parts are ignored.
void textDelete(ShortText& text, int start, int count);
// Pascal Insert: inserts source before pos (1..length+1); the result keeps its first 255 characters.
void textInsert(ShortText& text, const ShortText& source, int pos);
// Cuts the text to at most count characters.
void textTruncate(ShortText& text, int count);
// 1-based position of the first occurrence of needle, 0 when absent (an empty needle gives 0).
int textPos(const ShortText& needle, const ShortText& text);
bool textEquals(const ShortText& a, const ShortText& b);
bool textEquals(const ShortText& a, const char* cString);
// Decimal form of a whole number, as Pascal Str gives it.
ShortText textFromInt(long long value);
