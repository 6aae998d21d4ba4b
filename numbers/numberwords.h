// Whole numbers written out in Brazilian Portuguese words, lower case, in Windows Latin-1, made to be
// spoken word by word from recordings.
#pragma once
#include <cstdint>

#include "common/shorttext.h"

// The words of n, separated by blanks ("vinte e um", "dois mil " with the blank of its scale word).
// Defined for 0 to 2147483647; a negative n gives "menos " and the words of its magnitude.
ShortText numberToWords(int32_t n);
