// speakPhonetic on arbitrary transcriptions, with a small database made here, on the sim device.
#include "fuzz/fuzzvoice.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  startFuzzVoice("phonetic");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  // The first byte picks the tuning, so negative and odd values are tried too.
  uint8_t pick = data[0];
  int16_t cut = static_cast<int16_t>((pick & 3) == 3 ? -300 : (pick & 3) * 400);
  int16_t minKeep = static_cast<int16_t>((pick & 4) ? -1000 : (pick & 8) ? 1000 : 0);
  setSynthTuning(cut, minKeep, static_cast<int16_t>((pick & 16) ? 100 : 0), (pick & 32) != 0, (pick & 64) != 0);
  ShortText text = shortText(reinterpret_cast<const char*>(data + 1), size - 1);
  speakPhonetic(text, (pick & 128) != 0);
  if (blockFill() != 0) std::abort();
  while (soundIsPlaying()) delayMs(10);
  return 0;
}
