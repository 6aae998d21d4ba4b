#include "common/latin1.h"

#include <cstdint>

size_t latin1FromUtf8Into(const char* utf8, size_t count, char* out, size_t room) {
  constexpr char substitute = 26;
  size_t written = 0;
  size_t i = 0;
  while (i < count && written < room) {
    auto b = static_cast<uint8_t>(utf8[i]);
    uint32_t code = 0;
    int extra = 0;
    if (b < 0x80) {
      code = b;
    } else if (b >= 0xC2 && b <= 0xDF) {
      code = b & 0x1Fu;
      extra = 1;
    } else if (b >= 0xE0 && b <= 0xEF) {
      code = b & 0x0Fu;
      extra = 2;
    } else if (b >= 0xF0 && b <= 0xF4) {
      code = b & 0x07u;
      extra = 3;
    } else {
      out[written++] = substitute;
      ++i;
      continue;
    }
    size_t j = i + 1;
    bool good = true;
    for (int k = 0; k < extra; ++k, ++j) {
      if (j >= count || (static_cast<uint8_t>(utf8[j]) & 0xC0) != 0x80) {
        good = false;
        break;
      }
      code = (code << 6) | (static_cast<uint8_t>(utf8[j]) & 0x3Fu);
    }
    if (!good) {
      out[written++] = substitute;
      ++i;
      continue;
    }
    out[written++] = code <= 0xFF ? static_cast<char>(code) : substitute;
    i = j;
  }
  return written;
}

ShortText latin1FromUtf8(const char* utf8, size_t count) {
  char bytes[shortTextCapacity];
  size_t n = latin1FromUtf8Into(utf8, count, bytes, shortTextCapacity);
  return shortText(bytes, n);
}

