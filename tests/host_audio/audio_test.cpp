// The real sound device through the platform's wave output, with SDL's disk driver (what the device is
// handed lands in a file) and its dummy driver (which plays in real time): the bytes arrive in order,
// every block comes back as one done notice in the order written, and a reset returns them at once.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "hosts/audio/audio.h"
#include "platform/host.h"
#include "platform/platform.h"
#include "tests/support/support.h"

namespace {

using Clock = std::chrono::steady_clock;

std::vector<LPARAM>& notices() {
  static std::vector<LPARAM> done;
  return done;
}

LRESULT testWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == MM_WOM_DONE) {
    notices().push_back(lParam);
    return 0;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

// The platform's defaults (real clock, waits that wake on posted events) with the SDL device.
const HostBootstrap audioTestHost = [] {
  HostBootstrap h = {};
  h.name = "audio-test";
  h.audioOpen = hostAudioOpen;
  h.audioWrite = hostAudioWrite;
  h.audioReset = hostAudioReset;
  h.audioClose = hostAudioClose;
  return h;
}();

struct Block {
  std::vector<uint8_t> bytes;
  WAVEHDR header;
};

class HostAudio : public testing::Test {
 protected:
  void SetUp() override {
    previous = *platformHost();
    ASSERT_TRUE(platformStart(&audioTestHost));
    static bool registered = false;
    if (!registered) {
      WNDCLASS wc = {};
      wc.lpfnWndProc = testWindowProc;
      wc.lpszClassName = "AudioTest";
      RegisterClass(&wc);
      registered = true;
    }
    window = CreateWindow("AudioTest", "audio", 0, 0, 0, 100, 100, 0, 0, platformInstance(), nullptr);
    ASSERT_NE(window, 0u);
    notices().clear();
  }
  void TearDown() override {
    if (device != 0) {
      waveOutReset(device);
      pumpUntil(0, 1000);
      waveOutClose(device);
    }
    DestroyWindow(window);
    hostAudioShutdown();
    platformStart(&previous);
  }

  UINT open(int rate, int bits, int channels) {
    PCMWAVEFORMAT f = {};
    f.wf.wFormatTag = WAVE_FORMAT_PCM;
    f.wf.nChannels = static_cast<WORD>(channels);
    f.wf.nSamplesPerSec = static_cast<DWORD>(rate);
    f.wf.nBlockAlign = static_cast<WORD>(bits / 8 * channels);
    f.wf.nAvgBytesPerSec = f.wf.nSamplesPerSec * f.wf.nBlockAlign;
    f.wBitsPerSample = static_cast<WORD>(bits);
    return waveOutOpen(&device, WAVE_MAPPER, &f.wf, window, 0, CALLBACK_WINDOW | WAVE_ALLOWSYNC);
  }

  void write(Block& b) {
    b.header = {};
    b.header.lpData = reinterpret_cast<char*>(b.bytes.data());
    b.header.dwBufferLength = static_cast<DWORD>(b.bytes.size());
    ASSERT_EQ(waveOutPrepareHeader(device, &b.header, sizeof(WAVEHDR)), 0u);
    ASSERT_EQ(waveOutWrite(device, &b.header, sizeof(WAVEHDR)), 0u);
  }

  // Handles messages until count notices have come, or the time is up; false then.
  bool pumpUntil(size_t count, int timeoutMs) {
    Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (notices().size() < count) {
      if (Clock::now() > deadline) return false;
      MSG msg;
      if (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
    }
    MSG msg;
    while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
    return true;
  }

  void expectNoticesInOrder(std::vector<Block>& blocks) {
    ASSERT_EQ(notices().size(), blocks.size());
    for (size_t i = 0; i < blocks.size(); ++i) {
      EXPECT_EQ(notices()[i], reinterpret_cast<LPARAM>(&blocks[i].header)) << "notice " << i;
      EXPECT_TRUE((blocks[i].header.dwFlags & WHDR_DONE) != 0);
    }
  }

  HostBootstrap previous = {};
  HWND window = 0;
  HWAVEOUT device = 0;
};

std::vector<Block> distinctBlocks(int count, int frameBytes, uint32_t seed) {
  std::vector<Block> blocks(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    size_t n = static_cast<size_t>((700 + 131 * i) * frameBytes);
    blocks[static_cast<size_t>(i)].bytes.resize(n);
    for (uint8_t& byte : blocks[static_cast<size_t>(i)].bytes) {
      seed = seed * 134775813u + 1u;
      byte = static_cast<uint8_t>(seed >> 24);
    }
  }
  return blocks;
}

TEST_F(HostAudio, TheDiskDriverReceivesEveryBlockInOrderAndEachComesBack) {
  struct Format {
    int rate, bits, channels;
  };
  for (Format f : {Format{11025, 8, 1}, Format{16537, 8, 1}, Format{44100, 16, 2}}) {
    SCOPED_TRACE(testing::Message() << f.rate << " Hz " << f.bits << " bits " << f.channels << " ch");
    // A file of this test process alone: other test runs may record at the same time.
    std::string file = testDriveC() + "/verbia-audio-" + std::to_string(f.rate) + ".raw";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", "0", 1);
    notices().clear();
    ASSERT_EQ(open(f.rate, f.bits, f.channels), 0u) << "SDL disk driver";
    std::vector<Block> blocks = distinctBlocks(20, f.bits / 8 * f.channels, static_cast<uint32_t>(f.rate));
    for (Block& b : blocks) write(b);
    ASSERT_TRUE(pumpUntil(blocks.size(), 10000)) << notices().size() << " of " << blocks.size() << " came back";
    expectNoticesInOrder(blocks);
    ASSERT_EQ(waveOutClose(device), 0u);
    device = 0;

    std::ifstream in(file, std::ios::binary);
    std::vector<uint8_t> recorded((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The driver records silence while it is starved: before, after, and between two blocks when the
    // writer (slow under the sanitizers) falls behind. Each block must still arrive whole, in order.
    auto from = recorded.begin();
    for (size_t i = 0; i < blocks.size(); ++i) {
      const std::vector<uint8_t>& bytes = blocks[i].bytes;
      auto at = std::search(from, recorded.end(), bytes.begin(), bytes.end());
      ASSERT_NE(at, recorded.end()) << "block " << i << " of " << bytes.size()
                                    << " bytes arrives whole and after the one before it";
      from = at + static_cast<std::ptrdiff_t>(bytes.size());
    }
    std::remove(file.c_str());
  }
}

TEST_F(HostAudio, AResetReturnsEveryPendingBlockAtOnceInOrder) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);  // plays in real time
  ASSERT_EQ(open(11025, 8, 1), 0u);
  std::vector<Block> blocks(8);
  for (Block& b : blocks) {
    b.bytes.assign(11025, 128);  // a second each
    write(b);
  }
  Clock::time_point t0 = Clock::now();
  ASSERT_EQ(waveOutReset(device), 0u);
  ASSERT_TRUE(pumpUntil(blocks.size(), 2000));
  EXPECT_LT(Clock::now() - t0, std::chrono::milliseconds(500));
  expectNoticesInOrder(blocks);
  EXPECT_EQ(waveOutClose(device), 0u);
  device = 0;
  // The dummy device plays on: a late notice from its thread must not follow the reset's.
  Clock::time_point settle = Clock::now() + std::chrono::milliseconds(100);
  while (Clock::now() < settle) pumpUntil(0, 10);
  EXPECT_EQ(notices().size(), blocks.size());
}

TEST_F(HostAudio, ReopeningInTheSameFormatAfterACloseIsImmediate) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  ASSERT_EQ(open(11025, 8, 1), 0u);
  ASSERT_EQ(waveOutClose(device), 0u);
  device = 0;
  EXPECT_TRUE(hostAudioDeviceHeld()) << "the closed device is parked";
  Clock::time_point t0 = Clock::now();
  for (int i = 0; i < 20; ++i) {
    ASSERT_EQ(open(11025, 8, 1), 0u);
    ASSERT_EQ(waveOutClose(device), 0u);
    device = 0;
  }
  EXPECT_LT(Clock::now() - t0, std::chrono::milliseconds(200)) << "twenty opens and closes";
  // Idle, it is given back to the system.
  Clock::time_point deadline = Clock::now() + std::chrono::seconds(3);
  while (hostAudioDeviceHeld() && Clock::now() < deadline) pumpUntil(0, 10);
  EXPECT_FALSE(hostAudioDeviceHeld());
}

TEST_F(HostAudio, WithNoDeviceTheOpenFailsAndNothingStaysOpen) {
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  EXPECT_NE(open(11025, 8, 1), 0u);
  EXPECT_NE(open(11025, 8, 1), MMSYSERR_ALLOCATED) << "a failed open leaves no device behind";
  device = 0;
  EXPECT_FALSE(hostAudioDeviceHeld());
}

// Without a usable libSDL2 the device does not open, as without a card, one line on standard error
// says why (once, however many opens follow), and nothing calls into the missing library. A process
// loads the library once, so the test runs again in a process of its own with an empty stand-in for
// it first on the library path.
TEST_F(HostAudio, WithoutTheLibraryTheOpenFailsWithOneLine) {
  if (std::getenv("VERBIA_TEST_BROKEN_SDL") != nullptr) {
    for (int rate : {11025, 22050, 11025}) {
      EXPECT_NE(open(rate, 8, 1), 0u);
      device = 0;
    }
    EXPECT_FALSE(hostAudioDeviceHeld());
    return;
  }
  char self[4096] = {};
  ASSERT_GT(readlink("/proc/self/exe", self, sizeof self - 1), 0);
  std::string folder = testDriveC() + "/../no-sdl";
  std::string errors = folder + "/stderr.txt";
  ASSERT_EQ(std::system(("mkdir -p '" + folder + "' && : > '" + folder + "/libSDL2-2.0.so.0'").c_str()), 0);
  std::string command = "LD_LIBRARY_PATH='" + folder + "' VERBIA_TEST_BROKEN_SDL=1 '" + self +
                        "' --gtest_filter=HostAudio.WithoutTheLibraryTheOpenFailsWithOneLine >/dev/null 2>'" + errors +
                        "'";
  EXPECT_EQ(std::system(command.c_str()), 0) << readHostFile(errors);
  std::string text = readHostFile(errors);
  size_t first = text.find("libSDL2-2.0.so.0 cannot be loaded");
  EXPECT_NE(first, std::string::npos) << text;
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << "said once, on one line: " << text;
}

}  // namespace
