/*
 * Builds, edits and searches length-counted byte strings, keeping the length byte and the
 * terminating NUL in step through each change. New texts come from shortText, which cuts to the
 * capacity, while growth goes through appendBytes, which clips to the room left. Insertion is
 * composed of copies and appends, so it inherits that clipping.
 */
#include "common/shorttext.h"

#include <cstring>

ShortText shortText(const char* bytes, size_t count) {
  ShortText t;
  if (count > static_cast<size_t>(shortTextCapacity)) count = shortTextCapacity;
  if (count > 0) std::memcpy(t.chars, bytes, count);
  t.length = static_cast<uint8_t>(count);
  t.chars[count] = 0;
  return t;
}

ShortText shortText(const char* cString) {
  if (cString == nullptr) return ShortText{};
  return shortText(cString, strnlen(cString, shortTextCapacity));
}

ShortText shortTextChar(char c) { return shortText(&c, 1); }

uint8_t textAt(const ShortText& text, int pos) {
  if (pos < 1 || pos > text.length) return 0;
  return static_cast<uint8_t>(text.chars[pos - 1]);
}

void textSet(ShortText& text, int pos, uint8_t c) {
  if (pos < 1 || pos > text.length) return;
  text.chars[pos - 1] = static_cast<char>(c);
}

void textClear(ShortText& text) {
  text.length = 0;
  text.chars[0] = 0;
}

static void appendBytes(ShortText& text, const char* bytes, size_t count) {
  // With 250 characters held the room is 5, so a tail of 10 adds 5 and the length still fits its
  // byte.
  size_t room = static_cast<size_t>(shortTextCapacity - text.length);
  if (count > room) count = room;
  if (count > 0) std::memmove(text.chars + text.length, bytes, count);
  text.length = static_cast<uint8_t>(text.length + count);
  text.chars[text.length] = 0;
}

void textAppend(ShortText& text, const ShortText& tail) {
  ShortText copy = tail;  // tail may be text itself
  appendBytes(text, copy.chars, copy.length);
}

void textAppend(ShortText& text, const char* cString) {
  if (cString != nullptr) appendBytes(text, cString, std::strlen(cString));
}

void textAppendChar(ShortText& text, char c) { appendBytes(text, &c, 1); }

ShortText textCopy(const ShortText& text, int start, int count) {
  // A start below 1 moves to 1 without shortening count: start -1 with count 3 gives the first
  // three characters.
  if (start < 1) start = 1;
  if (start > text.length || count <= 0) return ShortText{};
  int available = text.length - start + 1;
  if (count > available) count = available;
  return shortText(text.chars + start - 1, static_cast<size_t>(count));
}

void textDelete(ShortText& text, int start, int count) {
  if (start < 1 || start > text.length || count <= 0) return;
  int available = text.length - start + 1;
  if (count > available) count = available;
  // Closes the gap by moving the tail down: deleting 2 from position 2 of "abcde" moves "de" and
  // leaves "ade".
  std::memmove(text.chars + start - 1, text.chars + start - 1 + count, static_cast<size_t>(available - count));
  text.length = static_cast<uint8_t>(text.length - count);
  text.chars[text.length] = 0;
}

void textInsert(ShortText& text, const ShortText& source, int pos) {
  if (pos < 1) pos = 1;
  if (pos > text.length + 1) pos = text.length + 1;
  // The result is built apart from text, so source may be text itself; on overflow the old tail is
  // what gets cut.
  ShortText result = textCopy(text, 1, pos - 1);
  textAppend(result, source);
  textAppend(result, textCopy(text, pos, text.length - pos + 1));
  text = result;
}

void textTruncate(ShortText& text, int count) {
  if (count < 0) count = 0;
  if (count < text.length) {
    text.length = static_cast<uint8_t>(count);
    text.chars[count] = 0;
  }
}

int textPos(const ShortText& needle, const ShortText& text) {
  if (needle.length == 0 || needle.length > text.length) return 0;
  for (int i = 0; i + needle.length <= text.length; ++i) {
    if (std::memcmp(text.chars + i, needle.chars, needle.length) == 0) return i + 1;
  }
  return 0;
}

bool textEquals(const ShortText& a, const ShortText& b) {
  return a.length == b.length && std::memcmp(a.chars, b.chars, a.length) == 0;
}

// The C string is cut to 255 characters before comparing, so a longer one equals a text of just
// its beginning; null equals the empty text.
bool textEquals(const ShortText& a, const char* cString) { return textEquals(a, shortText(cString)); }

ShortText textFromInt(long long value) {
  char digits[24];
  int n = 0;
  bool negative = value < 0;
  // Negating as unsigned also covers the lowest long long, whose magnitude has no signed form.
  unsigned long long magnitude =
      negative ? 0ULL - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
  do {
    // Digits arrive lowest first, 120 as 0, 2, 1, so they are appended backwards.
    digits[n++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  ShortText t;
  if (negative) textAppendChar(t, '-');
  while (n > 0) textAppendChar(t, digits[--n]);
  return t;
}
