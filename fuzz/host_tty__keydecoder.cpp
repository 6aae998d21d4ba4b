// Terminal input is whatever the terminal (or someone pasting into it) sends: the decoder must take any
// bytes without reading or writing past its buffers, and always end up empty after its timeout.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "hosts/tty/keydecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TtyKeyDecoder decoder;
  TtyKey keys[ttyKeysPerFeed];
  for (size_t i = 0; i < size; ++i) {
    // A byte 0xff in the input stands for a pause longer than the Esc timeout.
    int n = data[i] == 0xff ? flushTtyDecoder(decoder, keys) : decodeTtyByte(decoder, data[i], keys);
    if (n < 0 || n > ttyKeysPerFeed || decoder.count < 0 || decoder.count > ttyPendingBytes) abort();
  }
  flushTtyDecoder(decoder, keys);
  while (ttyDecoderPending(decoder)) {
    int before = decoder.count;
    flushTtyDecoder(decoder, keys);
    if (decoder.count >= before) abort();  // a flush always makes progress
  }
  return 0;
}
