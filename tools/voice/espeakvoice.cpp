/*
 * Runs espeak-ng as a single process-wide engine and collects its output through a callback. The
 * engine must be started before speaking; each utterance lends the caller's two vectors to the
 * shared state, the callback appends to them while synthesis runs, and the loan ends before the
 * call returns. One shared state means one utterance at a time.
 */
#include "tools/voice/espeakvoice.h"

#include <espeak-ng/speak_lib.h>

#include <cstdio>
#include <cstring>

namespace {

struct EngineState {
  bool started;
  std::vector<int16_t>* samples;
  std::vector<PhonemeMark>* marks;
};
EngineState engine;

// Called by espeak-ng for each block of sound; returning 0 lets synthesis go on.
int onSynthesis(short* wav, int count, espeak_EVENT* events) {
  if (engine.samples == nullptr) return 0;
  for (espeak_EVENT* e = events; e != nullptr && e->type != espeakEVENT_LIST_TERMINATED; ++e) {
    if (e->type != espeakEVENT_PHONEME) continue;
    PhonemeMark mark{};
    std::memcpy(mark.name, e->id.string, sizeof e->id.string);
    // The event's name field is 8 bytes and a full one has no terminator.
    mark.name[8] = '\0';
    // audio_position is in ms of the output; the sample field is not documented, so derive it.
    mark.sample = static_cast<size_t>(e->audio_position) * 22050 / 1000;
    // Whole milliseconds make marks coarse, about 22 samples: 101 ms gives 2227.
    engine.marks->push_back(mark);
  }
  if (wav != nullptr && count > 0) engine.samples->insert(engine.samples->end(), wav, wav + count);
  return 0;
}

}  // namespace

bool startEngine() {
  if (engine.started) return true;
  // Without DONT_EXIT, missing voice data would end the whole process instead of returning an
  // error.
  int rate = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr,
                               espeakINITIALIZE_PHONEME_EVENTS | espeakINITIALIZE_DONT_EXIT);
  if (rate != 22050) {
    std::fprintf(stderr, "verbia-voice: espeak-ng did not start (rate %d); is espeak-ng-data installed?\n", rate);
    return false;
  }
  if (espeak_SetVoiceByName("pt-br") != EE_OK) {
    std::fprintf(stderr, "verbia-voice: espeak-ng has no Brazilian Portuguese voice (pt-br)\n");
    espeak_Terminate();
    return false;
  }
  espeak_SetSynthCallback(onSynthesis);
  engine.started = true;
  return true;
}

bool speakWithEngine(const char* input, const EngineSettings& settings, std::vector<int16_t>& samples,
                     std::vector<PhonemeMark>& marks) {
  samples.clear();
  marks.clear();
  if (!engine.started) return false;
  espeak_SetParameter(espeakRATE, settings.rateWpm, 0);
  espeak_SetParameter(espeakPITCH, settings.pitch, 0);
  espeak_SetParameter(espeakRANGE, settings.range, 0);
  espeak_SetParameter(espeakVOLUME, 100, 0);
  engine.samples = &samples;
  engine.marks = &marks;
  // The size counts the terminating zero; espeakPHONEMES turns on [[...]] input.
  espeak_ERROR result = espeak_Synth(input, std::strlen(input) + 1, 0, POS_CHARACTER, 0,
                                     espeakCHARS_UTF8 | espeakPHONEMES, nullptr, nullptr);
  if (result == EE_OK) result = espeak_Synchronize();
  // The vectors belong to the caller, so no pointer to them may outlive this call.
  engine.samples = nullptr;
  engine.marks = nullptr;
  return result == EE_OK && !samples.empty();
}

void stopEngine() {
  if (!engine.started) return;
  espeak_Terminate();
  engine.started = false;
}
