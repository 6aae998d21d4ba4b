#include "common/settingsnumber.h"

#include <cstring>

static int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

int32_t readSettingsNumber(const char* value) {
  if (value == nullptr) return 0;
  const char* p = value;
  while (*p == ' ') ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') {
    negative = *p == '-';
    ++p;
  }
  int base = 10;
  if (*p == '$') {
    base = 16;
    ++p;
  }
  if (*p == 0) return 0;
  // Accumulate the magnitude; one more than INT32_MAX is allowed for the negative limit.
  int64_t magnitude = 0;
  const int64_t limit = negative ? 2147483648LL : 2147483647LL;
  for (; *p != 0; ++p) {
    int d = base == 16 ? hexDigit(*p) : (*p >= '0' && *p <= '9' ? *p - '0' : -1);
    if (d < 0) return 0;
    magnitude = magnitude * base + d;
    if (magnitude > limit) return 0;
  }
  return static_cast<int32_t>(negative ? -magnitude : magnitude);
}

int32_t readSettingsNumber(const ShortText& value) {
  // A NUL inside the value cannot come from the settings reader; the C-string form sees up to it.
  return readSettingsNumber(value.chars);
}
