// The voice talent: espeak-ng's Brazilian voice, driven synchronously through its C API, giving 22050 Hz
// 16-bit samples and the phoneme events with their sample positions. Used by the voice builder only.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

struct EngineSettings {
  int32_t rateWpm;  // espeak's speaking rate, words per minute (80 to 450)
  int32_t pitch;    // base pitch, 0 to 100 (50 is the voice's own)
  int32_t range;    // pitch range, 0 (monotone) to 100 (50 is the voice's own)
};

// A phoneme event: espeak's name of the phoneme and the sample (at 22050 Hz) where it starts.
struct PhonemeMark {
  char name[9];
  size_t sample;
};

// Starts the engine with the Brazilian voice and phoneme events; false (with a message) when it cannot.
bool startEngine();
// Speaks UTF-8 input (text, with [[...]] phoneme input allowed) and replaces samples and marks with what
// the engine made; false when the engine reported an error or made no sound.
bool speakWithEngine(const char* input, const EngineSettings& settings, std::vector<int16_t>& samples,
                     std::vector<PhonemeMark>& marks);
// Stops the engine.
void stopEngine();
