// Sound output on the real device: how much of a core playing takes, and how soon a key resets the
// device. Plays 20 s of speech-like sound through playWavFile on the headless host (run it with
// SDL_AUDIODRIVER=dummy), then cuts shorter plays with a key posted the way a host posts one.
// Baselines, measured in the same run: the bare SDL device playing with a callback that only fills
// silence (for the CPU share), and one thread waking another through a condition variable (for the
// latency).
#include <SDL2/SDL.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

#include "console/console.h"
#include "hosts/audio/audio.h"
#include "hosts/headless/headless.h"
#include "platform/host.h"
#include "platform/platform.h"
#include "sound/sound.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int sampleRate = 11025;
constexpr int speechSeconds = 20;
constexpr int baselineSeconds = 5;
constexpr int keyTrials = 12;
constexpr int handoverTrials = 50;

double cpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double secondsSince(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

// A voiced signal near 100 Hz (a pitch that drifts between about 90 and 115 Hz), its loudness rising
// and falling about four times a second like syllables, with short pauses and a little breath noise.
std::vector<uint8_t> speechLikeSound(int seconds) {
  std::vector<uint8_t> samples(static_cast<size_t>(seconds) * sampleRate);
  double phase = 0;
  uint32_t seed = 12345;
  for (size_t i = 0; i < samples.size(); ++i) {
    double t = static_cast<double>(i) / sampleRate;
    double pitch = 102 + 12 * std::sin(2 * M_PI * 0.7 * t);
    phase += pitch / sampleRate;
    if (phase >= 1) phase -= 1;
    double syllable = std::fmod(t * 4.2, 1.0);
    double envelope = syllable < 0.8 ? std::sin(M_PI * syllable / 0.8) : 0.0;
    double voiced = std::exp(-6 * phase) * 2 - 0.33;  // a decaying pulse per period
    seed = seed * 134775813u + 1u;
    double noise = (static_cast<double>(seed >> 24) - 128) / 128.0;
    double value = 128 + envelope * (85 * voiced + 6 * noise);
    samples[i] = static_cast<uint8_t>(std::clamp(value, 0.0, 255.0));
  }
  return samples;
}

bool writeWav(const char* dosPath, const std::vector<uint8_t>& samples) {
  uint8_t header[44] = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 16,  0,   0,   0,
                        1,   0,   1,   0,   0, 0, 0, 0, 0,   0,   0,   0,   1,   0,   8,   0,   'd', 'a', 't', 'a'};
  auto put32 = [&](int at, uint32_t v) {
    for (int k = 0; k < 4; ++k) header[at + k] = static_cast<uint8_t>(v >> (8 * k));
  };
  uint32_t bytes = static_cast<uint32_t>(samples.size());
  put32(4, 36 + bytes);
  put32(24, sampleRate);
  put32(28, sampleRate);
  put32(40, bytes);
  HFILE f = _lcreat(dosPath, 0);
  if (f == HFILE_ERROR) return false;
  bool ok = _lwrite(f, header, sizeof header) == sizeof header && _lwrite(f, samples.data(), bytes) == bytes;
  return _lclose(f) == 0 && ok;
}

// The device's reset, timed: the benchmark's host is the headless one with this in its reset entry.
std::atomic<int64_t> lastResetNs{0};
void timedReset() {
  lastResetNs = Clock::now().time_since_epoch().count();
  hostAudioReset();
}

void SDLCALL silenceCallback(void*, Uint8* stream, int len) { std::memset(stream, 128, static_cast<size_t>(len)); }

// CPU share of the bare SDL device, opened as ours is, playing silence for a few seconds.
double baselineCpuShare() {
  SDL_AudioSpec want;
  SDL_zero(want);
  want.freq = sampleRate;
  want.format = AUDIO_U8;
  want.channels = 1;
  want.samples = 256;
  want.callback = silenceCallback;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return -1;
  SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
  if (device == 0) return -1;
  double cpu0 = cpuSeconds();
  Clock::time_point t0 = Clock::now();
  SDL_PauseAudioDevice(device, 0);
  std::this_thread::sleep_for(std::chrono::seconds(baselineSeconds));
  SDL_CloseAudioDevice(device);
  double share = (cpuSeconds() - cpu0) / secondsSince(t0);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  return share;
}

// Median time for one thread to wake another through a condition variable.
double baselineHandoverMs() {
  std::vector<double> times;
  for (int i = 0; i < handoverTrials; ++i) {
    std::mutex m;
    std::condition_variable cv;
    bool flag = false;
    Clock::time_point posted;
    std::thread waker([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      std::lock_guard<std::mutex> g(m);
      posted = Clock::now();
      flag = true;
      cv.notify_all();
    });
    std::unique_lock<std::mutex> g(m);
    cv.wait(g, [&] { return flag; });
    times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - posted).count());
    g.unlock();
    waker.join();
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

}  // namespace

int main() {
  std::printf("baseline: bare SDL device (%s driver)...\n",
              std::getenv("SDL_AUDIODRIVER") ? std::getenv("SDL_AUDIODRIVER") : "default");
  std::fflush(stdout);
  double bareShare = baselineCpuShare();
  double handoverMs = baselineHandoverMs();

  HostBootstrap bench = headlessHost;
  bench.name = "headless-bench";
  bench.audioReset = timedReset;
  if (!platformStart(&bench)) {
    std::fprintf(stderr, "bench: the headless host did not start\n");
    return 1;
  }
  std::filesystem::create_directories(platformHost()->driveCRoot());
  initConsole();
  resetSoundDefaults();
  createConsoleWindow();
  const char* path = "C:\\BENCH.WAV";
  if (!writeWav(path, speechLikeSound(speechSeconds))) {
    std::fprintf(stderr, "bench: cannot write %s\n", path);
    return 1;
  }

  // 1. Twenty seconds of sound, start to end.
  double cpu0 = cpuSeconds();
  Clock::time_point t0 = Clock::now();
  int16_t result = playWavFile(path);
  double wall = secondsSince(t0);
  double share = (cpuSeconds() - cpu0) / wall;
  if (result != 0) {
    std::fprintf(stderr, "bench: playWavFile gave %d (no device? try SDL_AUDIODRIVER=dummy)\n", result);
    return 1;
  }

  // 2. A key arriving while the sound plays, at moments spread over the queue's waits and the final wait.
  std::vector<double> resetMs, returnMs;
  for (int trial = 0; trial < keyTrials; ++trial) {
    int afterMs = 300 + trial * 173;
    lastResetNs = 0;
    std::atomic<int64_t> keyNs{0};
    std::thread typist([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(afterMs));
      keyNs = Clock::now().time_since_epoch().count();
      platformPostKey('A', true, 0, 'a');
      platformPostKey('A', false, 0, 0);
    });
    playWavFile(path);
    int64_t returned = Clock::now().time_since_epoch().count();
    typist.join();
    if (lastResetNs != 0) resetMs.push_back(static_cast<double>(lastResetNs - keyNs) / 1e6);
    returnMs.push_back(static_cast<double>(returned - keyNs) / 1e6);
    while (keyPressed()) readKey();
  }
  std::sort(resetMs.begin(), resetMs.end());
  std::sort(returnMs.begin(), returnMs.end());

  std::printf("play 20 s: wall %.2f s, cpu %.3f s, cpu share %.2f%% (target < 5%%)\n", wall, share * wall, share * 100);
  std::printf("baseline bare device cpu share %.2f%%; ratio %.2f\n", bareShare * 100,
              bareShare > 0 ? share / bareShare : 0.0);
  if (!resetMs.empty()) {
    std::printf("key to device reset: median %.2f ms, max %.2f ms over %zu keys (target < 10 ms)\n",
                resetMs[resetMs.size() / 2], resetMs.back(), resetMs.size());
    std::printf("baseline thread wake-up median %.3f ms; ratio %.1f\n", handoverMs,
                handoverMs > 0 ? resetMs[resetMs.size() / 2] / handoverMs : 0.0);
  } else {
    std::printf("key to device reset: no reset seen\n");
  }
  std::printf("key to playWavFile's return: median %.2f ms, max %.2f ms\n", returnMs[returnMs.size() / 2],
              returnMs.back());
  std::fflush(stdout);
  platformExitProcess(0);
}
