// speakText on arbitrary text (numbers, symbols, phrases, runs of marks), with a small database and a
// few recordings made here, on the sim device.
#include "fuzz/fuzzvoice.h"
#include "speech/speech.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::string letras = startFuzzVoice("speech") + "/verbia/som/letras/";
  std::vector<uint8_t> recording(44 + 500, 140);
  for (const char* name : {"_46", "_um", "_e", "_zero"}) fuzzvoice::writeFile(letras + name + ".wav", recording);
  fuzzvoice::writeFile(letras + "_vinte.wav", std::vector<uint8_t>(44 + 31000, 120));  // over the buffer
  resetSpeechDefaults();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ShortText text = shortText(reinterpret_cast<const char*>(data), size);
  speakText(text);
  if (blockFill() != 0) std::abort();
  while (isSpeaking()) delayMs(10);
  return 0;
}
