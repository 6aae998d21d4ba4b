// The spoken editor's echo on the real sound device: from a key's arrival to the first sample of its
// recording reaching the device, against the bare device's own latency measured in the same run.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "console/console.h"
#include "hosts/audio/audio.h"
#include "hosts/headless/headless.h"
#include "platform/host.h"
#include "platform/platform.h"
#include "sound/sound.h"
#include "speech/speech.h"
#include "synth/synth.h"
#include "translator/translator.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int echoSamples = 64;  // within one device callback: its done notice marks its first sample
constexpr int trials = 40;
constexpr int keyGapMs = 120;  // a brisk typist

int64_t nowNs() { return Clock::now().time_since_epoch().count(); }

std::atomic<int64_t> lastWriteNs{0};
std::atomic<int64_t> firstWakeAfterWriteNs{0};

void timedWrite(const uint8_t* data, uint32_t bytes, uintptr_t tag) {
  firstWakeAfterWriteNs = 0;
  lastWriteNs = nowNs();
  hostAudioWrite(data, bytes, tag);
}

// The platform wakes the host after every posted event; after a write, the next one is its done notice
// (keys are posted before their echo is written).
void timedWake() {
  int64_t expected = 0;
  if (lastWriteNs != 0) firstWakeAfterWriteNs.compare_exchange_strong(expected, nowNs());
  if (headlessHost.wake != nullptr) headlessHost.wake();
}

void writeBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void putLe(std::vector<uint8_t>& out, uint32_t value, int count) {
  for (int i = 0; i < count; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

std::vector<uint8_t> wav(int samples) {
  std::vector<uint8_t> f = {'R', 'I', 'F', 'F'};
  putLe(f, static_cast<uint32_t>(36 + samples), 4);
  for (char c : std::string("WAVEfmt ")) f.push_back(static_cast<uint8_t>(c));
  putLe(f, 16, 4);
  putLe(f, 1, 2);
  putLe(f, 1, 2);
  putLe(f, 11025, 4);
  putLe(f, 11025, 4);
  putLe(f, 1, 2);
  putLe(f, 8, 2);
  for (char c : std::string("data")) f.push_back(static_cast<uint8_t>(c));
  putLe(f, static_cast<uint32_t>(samples), 4);
  for (int i = 0; i < samples; ++i) f.push_back(static_cast<uint8_t>(i % 2 ? 160 : 96));
  return f;
}

// The voice the editor needs: a one-piece database, empty rules, a short recording per letter.
void writeVoice(const std::filesystem::path& c) {
  std::vector<uint8_t> index(diphoneRecordBytes, 0);
  index[0] = 1;
  index[1] = 'A';
  index[9] = 100;
  writeBytes(c / "verbia/som/difones/DIFONES3.IND", index);
  writeBytes(c / "verbia/som/difones/DIFONES3.DIF", std::vector<uint8_t>(100, 128));
  writeBytes(c / "verbia/som/difones/regras.rgr", {});
  writeBytes(c / "verbia/som/difones/portug.exc", {});
  for (int code = 'a'; code <= 'z'; ++code) {
    writeBytes(c / ("verbia/som/letras/_" + std::to_string(code) + ".wav"), wav(echoSamples));
  }
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main() {
  HostBootstrap bench = headlessHost;
  bench.name = "headless-bench";
  bench.audioWrite = timedWrite;
  bench.wake = timedWake;
  if (!platformStart(&bench)) {
    std::fprintf(stderr, "bench: the headless host did not start\n");
    return 1;
  }
  writeVoice(platformHost()->driveCRoot());
  initConsole();
  resetSoundDefaults();
  resetTranslatorDefaults();
  resetSynthDefaults();
  resetSpeechDefaults();
  startSpeech(2, shortText(""));

  // Baseline: the bare device, opened and warm, from a block handed over to its done notice.
  std::vector<uint8_t> block(echoSamples, 128);
  std::vector<double> bare;
  if (!hostAudioOpen(11025, 8, 1)) {
    std::fprintf(stderr, "bench: no sound device (try SDL_AUDIODRIVER=dummy)\n");
    return 1;
  }
  for (int i = 0; i < trials; ++i) {
    lastWriteNs = 0;
    int64_t start = nowNs();
    timedWrite(block.data(), static_cast<uint32_t>(block.size()), 0);
    while (firstWakeAfterWriteNs == 0) std::this_thread::sleep_for(std::chrono::microseconds(100));
    bare.push_back(static_cast<double>(firstWakeAfterWriteNs - start) / 1e6);
    pumpMessages();
    std::this_thread::sleep_for(std::chrono::milliseconds(keyGapMs));
  }
  hostAudioClose();
  pumpMessages();

  // The editor: keys posted by a typist thread, as a host's input thread posts them.
  std::vector<double> toWrite, toDevice;
  std::vector<int64_t> keyNs(trials + 1, 0);
  std::thread typist([&] {
    for (int i = 0; i <= trials; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(keyGapMs));
      uint8_t c = i < trials ? static_cast<uint8_t>('a' + i % 26) : 13;
      keyNs[static_cast<size_t>(i)] = nowNs();
      lastWriteNs = 0;
      firstWakeAfterWriteNs = 0;
      platformPostKey(c == 13 ? 0x0D : c - 32, true, 0, c);
      platformPostKey(c == 13 ? 0x0D : c - 32, false, 0, 0);
      if (c == 13) break;
      while (firstWakeAfterWriteNs == 0) std::this_thread::sleep_for(std::chrono::microseconds(100));
      toWrite.push_back(static_cast<double>(lastWriteNs - keyNs[static_cast<size_t>(i)]) / 1e6);
      toDevice.push_back(static_cast<double>(firstWakeAfterWriteNs - keyNs[static_cast<size_t>(i)]) / 1e6);
    }
  });
  ShortText field;
  editSpokenField(field, 1, 1, 255, 80);
  typist.join();

  double bareMedian = median(bare), deviceMedian = median(toDevice);
  std::printf("echo, key to its first sample on the device: median %.2f ms, max %.2f ms (target < 20 ms)\n",
              deviceMedian, *std::max_element(toDevice.begin(), toDevice.end()));
  std::printf("  of which key to the block handed to the device: median %.3f ms\n", median(toWrite));
  std::printf("baseline: bare device, block to its first sample: median %.2f ms; ratio %.2f\n", bareMedian,
              deviceMedian / bareMedian);
  std::printf("field typed: %d characters\n", field.length);
  hostAudioShutdown();
  return 0;
}
