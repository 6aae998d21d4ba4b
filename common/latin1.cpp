/*
 * Converts between UTF-8 and code page 1252 one character at a time, writing into the caller's
 * buffer without adding a NUL. Each direction stops quietly when the room runs out: the count
 * returned tells how many bytes were written, not whether input was left over.
 */
#include "common/latin1.h"

#include <cstdint>

#include "platform/codepage.h"

size_t latin1FromUtf8Into(const char* utf8, size_t count, char* out, size_t room) {
  constexpr char substitute = 26;
  size_t written = 0;
  size_t i = 0;
  while (i < count && written < room) {
    uint32_t code = 0;
    size_t left = count - i;
    int length = getUtf8(utf8 + i, left < utf8MaxBytes ? static_cast<int>(left) : utf8MaxBytes, &code);
    uint8_t byte;
    if (length <= 0) {
      out[written++] = substitute;  // not UTF-8, or a character cut by the end: each byte stands for one
      ++i;
      continue;
    }
    out[written++] = cp1252FromUnicode(code, &byte) ? static_cast<char>(byte) : substitute;
    i += static_cast<size_t>(length);
  }
  return written;
}

ShortText latin1FromUtf8(const char* utf8, size_t count) {
  char bytes[shortTextCapacity];
  size_t n = latin1FromUtf8Into(utf8, count, bytes, shortTextCapacity);
  return shortText(bytes, n);
}

size_t latin1ToUtf8Into(const char* latin1, size_t count, char* out, size_t room) {
  size_t written = 0;
  for (size_t i = 0; i < count; ++i) {
    size_t left = room - written;
    int put = putUtf8(unicodeFromCp1252(static_cast<uint8_t>(latin1[i])), out + written,
                      left < utf8MaxBytes ? static_cast<int>(left) : utf8MaxBytes);
    // Nothing was put because the next character does not fit in what is left; stopping here keeps
    // the output ending on a whole character.
    if (put == 0) break;
    written += static_cast<size_t>(put);
  }
  return written;
}
