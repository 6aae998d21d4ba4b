// Whole numbers in settings values: leading blanks, an optional sign, then decimal digits or "$" and
// hexadecimal digits. Anything else (an empty value, a stray character, no digit, a value outside the
// signed 32-bit range) reads as 0.
#pragma once
#include <cstdint>

#include "common/shorttext.h"

int32_t readSettingsNumber(const char* value);
int32_t readSettingsNumber(const ShortText& value);
