/*
 * Draws numbers from one shared seed, so an added draw anywhere changes what every later caller
 * gets.
 */
#include "common/random.h"

static struct { uint32_t seed = 0; } rng;

int32_t randomBelow(int32_t n) {
  rng.seed = rng.seed * 134775813u + 1u;
  if (n <= 0) return 0;
  return static_cast<int32_t>((static_cast<uint64_t>(rng.seed) * static_cast<uint64_t>(n)) >> 32);
}

uint32_t randomSeed() { return rng.seed; }

void randomResetForTest() { rng.seed = 0; }
