// The program-wide pseudo-random generator: a 32-bit linear congruential generator,
// seed <- seed * 134775813 + 1 (mod 2^32), seed 0 at start and never reseeded, so every run draws the
// same sequence. The click and the synthesiser's noise both draw from it.
#pragma once
#include <cstdint>

// A whole number in 0..n-1: steps the seed and takes the whole part of seed * n / 2^32. n <= 0 gives 0
// and still steps the seed.
int32_t randomBelow(int32_t n);
// Current seed; for tests that check the sequence.
uint32_t randomSeed();
// Back to the start value 0; only tests call it (the program never reseeds).
void randomResetForTest();
