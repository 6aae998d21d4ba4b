// The period-dropping speed-up on arbitrary bytes: it must end, and stay inside the block.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "sound/sound.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 65535) size = 65535;
  // A block of exactly the input's size, so that the sanitizer sees any step past its end.
  uint8_t* block = static_cast<uint8_t*>(std::malloc(size == 0 ? 1 : size));
  if (block == nullptr) return 0;
  if (size > 0) std::memcpy(block, data, size);
  uint16_t newLength = changeRate(block, static_cast<uint16_t>(size));
  if (newLength > size) std::abort();
  std::free(block);
  return 0;
}
