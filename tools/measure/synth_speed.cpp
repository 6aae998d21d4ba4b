// verbia-synth-speed PAGE.txt [REPEATS]: the CPU time of turning a UTF-8 page into samples at speed 2
// (translator, units, pieces, block; the samples are counted and dropped), after the speech data is
// loaded, and the memory that data takes. Runs on the platform's files alone: no host, no device.
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "synth/synth.h"
#include "synth/voicetools.h"
#include "translator/translator.h"

namespace {

struct {
  long long samples = 0;
} speedRun;

void countSamples(uint8_t*, uint16_t length) { speedRun.samples += length; }

double cpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: verbia-synth-speed PAGE.txt [REPEATS]\n");
    return 2;
  }
  int repeats = argc > 2 ? std::atoi(argv[2]) : 20;
  if (repeats < 1) repeats = 1;
  FILE* f = std::fopen(argv[1], "rb");
  if (f == nullptr) {
    std::fprintf(stderr, "verbia-synth-speed: cannot open %s\n", argv[1]);
    return 1;
  }
  std::string utf8;
  char buffer[4096];
  size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, f)) > 0) utf8.append(buffer, got);
  std::fclose(f);
  std::string latin1(utf8.size(), '\0');
  latin1.resize(latin1FromUtf8Into(utf8.data(), utf8.size(), latin1.data(), latin1.size()));

  double startLoad = cpuSeconds();
  resetTranslatorDefaults();
  resetSynthDefaults();
  int code = loadVoiceAtSpeed(2);
  double loadSeconds = cpuSeconds() - startLoad;
  if (code != 0) {
    std::fprintf(stderr, "verbia-synth-speed: speech data not loaded (code %d)\n", code);
    return 1;
  }
  // What the loaded data holds: the index, the block, one heap record per rule, and per exception
  // two blocks of a length byte and the text.
  long ruleCount = 0, exceptionBytes = 0;
  for (int c = firstRuleCode; c <= lastRuleCode; ++c) {
    for (const PronunciationRule* r = ruleList(static_cast<uint8_t>(c)); r != nullptr; r = r->next) ++ruleCount;
  }
  for (int n = 1; n <= exceptionCount(); ++n) {
    exceptionBytes += 2 + exceptionEntry(n).key[0] + exceptionEntry(n).value[0];
  }
  setSampleSink(countSamples);
  double start = cpuSeconds();
  for (int i = 0; i < repeats; ++i) speakLongText(latin1.data(), latin1.size(), nullptr);
  double perPage = (cpuSeconds() - start) / repeats;
  std::printf(
      "page=%zu characters samples=%lld seconds_of_speech=%.1f cpu_per_page=%.6f load_cpu=%.6f "
      "index_bytes=%d synthesis_block_bytes=%d rules=%ld rule_bytes=%ld exceptions=%d exception_bytes=%ld\n",
      latin1.size(), speedRun.samples / repeats, static_cast<double>(speedRun.samples / repeats) / synthRate, perPage,
      loadSeconds, diphoneRecordCount() * diphoneRecordBytes, synthesisBlockBytes, ruleCount,
      ruleCount * static_cast<long>(sizeof(PronunciationRule)), exceptionCount(), exceptionBytes);
  setSampleSink(nullptr);
  freeSpeechData();
  return 0;
}
