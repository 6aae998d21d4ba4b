// Wave output on the sim device: order, one notice per block, reset, the flag rules, one open device.
#include <vector>

#include <gtest/gtest.h>

#include "hosts/sim/sim.h"
#include "platform/platform.h"
#include "tests/support/support.h"

namespace {

// Plays prepared blocks through the wave output calls and checks return codes, header flags and
// trace lines as the sim's virtual clock moves. Finished blocks are announced by MM_WOM_DONE,
// which waveProc records in these globals while pumpUntil dispatches messages. The globals outlive
// a test, so SetUp clears them before creating the window that receives the notices.
std::vector<WAVEHDR*> done;
// Filled in step with done: the same index in both vectors belongs to the same notice.
std::vector<WPARAM> doneDevice;

LRESULT waveProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == MM_WOM_DONE) {
    done.push_back(reinterpret_cast<WAVEHDR*>(lParam));
    doneDevice.push_back(wParam);
    return 0;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

PCMWAVEFORMAT format(DWORD rate, WORD bits, WORD channels) {
  PCMWAVEFORMAT f{};
  f.wf.wFormatTag = WAVE_FORMAT_PCM;
  f.wf.nChannels = channels;
  f.wf.nSamplesPerSec = rate;
  // 16 bits and 2 channels give 4 bytes a frame, hence 88200 bytes a second at 22050. The division
  // is whole, so 12 bits count as one byte.
  f.wf.nBlockAlign = static_cast<WORD>(bits / 8 * channels);
  f.wf.nAvgBytesPerSec = rate * f.wf.nBlockAlign;
  f.wBitsPerSample = bits;
  return f;
}

class Wave : public testing::Test {
 protected:
  void SetUp() override {
    resetPlatformAndSim();
    done.clear();
    doneDevice.clear();
    WNDCLASS wc{};
    wc.lpfnWndProc = waveProc;
    wc.lpszClassName = "WaveWin";
    RegisterClass(&wc);
    hwnd = CreateWindow("WaveWin", "", 0, 0, 0, 100, 100, 0, 0, 0, nullptr);
    for (int i = 0; i < 4; ++i) {
      data[i].assign(1103 * (i + 1), static_cast<char>(128 + i));  // 0.1 s, 0.2 s, ... at 11025
      headers[i] = WAVEHDR{};
      // The header points into the vector's own storage, so data[i] must not be resized while its
      // block is queued.
      headers[i].lpData = data[i].data();
      headers[i].dwBufferLength = static_cast<DWORD>(data[i].size());
    }
  }
  void open() {
    PCMWAVEFORMAT f = format(11025, 8, 1);
    ASSERT_EQ(waveOutOpen(&device, WAVE_MAPPER, &f.wf, hwnd, 0, CALLBACK_WINDOW | WAVE_ALLOWSYNC), 0u);
  }
  // A failed ASSERT leaves just this helper; the calling test runs on.
  void write(int i) {
    ASSERT_EQ(waveOutPrepareHeader(device, &headers[i], sizeof(WAVEHDR)), 0u);
    ASSERT_EQ(waveOutWrite(device, &headers[i], sizeof(WAVEHDR)), 0u);
  }
  // An empty peek moves the virtual clock on, so looping here is what plays the sound. The guard
  // ends the loop when fewer notices come than asked for, which lets a test ask for one too many
  // to show that no more arrive.
  void pumpUntil(size_t notices) {
    MSG m;
    for (int guard = 0; guard < 100000 && done.size() < notices; ++guard) {
      if (PeekMessage(&m, 0, 0, 0, PM_REMOVE)) DispatchMessage(&m);
    }
  }
  HWND hwnd = 0;
  HWAVEOUT device = 0;
  std::vector<char> data[4];
  WAVEHDR headers[4];
};

TEST_F(Wave, BlocksComeBackInOrderOnceEachWhenPlayed) {
  open();
  uint64_t start = simNowMs();
  for (int i = 0; i < 3; ++i) write(i);
  EXPECT_EQ(headers[0].dwFlags, WHDR_PREPARED | WHDR_INQUEUE);
  pumpUntil(3);
  ASSERT_EQ(done.size(), 3u);
  EXPECT_EQ(done, (std::vector<WAVEHDR*>{&headers[0], &headers[1], &headers[2]}));
  EXPECT_EQ(doneDevice[0], static_cast<WPARAM>(device));
  EXPECT_EQ(headers[2].dwFlags, WHDR_DONE | WHDR_PREPARED);
  // 6 x 1103 bytes at 11025 bytes a second take 0.6 s of virtual time.
  EXPECT_NEAR(static_cast<double>(simNowMs() - start), 600.0, 2.0);
  pumpUntil(4);
  EXPECT_EQ(done.size(), 3u);  // nothing more comes
  for (int i = 0; i < 3; ++i) EXPECT_EQ(waveOutUnprepareHeader(device, &headers[i], sizeof(WAVEHDR)), 0u);
  // Unpreparing clears WHDR_PREPARED and leaves WHDR_DONE set.
  EXPECT_EQ(headers[0].dwFlags, WHDR_DONE);
  EXPECT_EQ(waveOutClose(device), 0u);
}

TEST_F(Wave, ResetReturnsEveryPendingBlockAndTellsHowMuchWasHeard) {
  open();
  write(0);
  write(1);
  // Close and unprepare are refused while blocks are queued.
  EXPECT_EQ(waveOutUnprepareHeader(device, &headers[0], sizeof(WAVEHDR)), WAVERR_STILLPLAYING);
  EXPECT_EQ(waveOutClose(device), WAVERR_STILLPLAYING);
  MSG m;
  // The filter admits just WM_USER, so each peek comes back empty and yields 1 ms, and a done
  // notice would stay queued.
  for (int i = 0; i < 50; ++i) PeekMessage(&m, 0, WM_USER, WM_USER, PM_REMOVE);  // 50 ms of playing
  EXPECT_EQ(waveOutReset(device), 0u);
  EXPECT_EQ(headers[0].dwFlags, WHDR_DONE | WHDR_PREPARED);  // returned at once by the reset
  // The close succeeds although no notice has been dispatched yet: the reset has already taken the
  // blocks off the device, and their notices still arrive afterwards.
  EXPECT_EQ(waveOutClose(device), 0u);
  pumpUntil(2);
  EXPECT_EQ(done, (std::vector<WAVEHDR*>{&headers[0], &headers[1]}));
  // 50 ms at 11025 bytes a second is 551 whole bytes of the first block; the second had not
  // started.
  EXPECT_TRUE(traceHas("wave-reset 551/1103 0/2206")) << traceText();
  pumpUntil(3);
  EXPECT_EQ(done.size(), 2u);
}

TEST_F(Wave, OneDeviceAtATimeAndNoneWithoutSound) {
  open();
  PCMWAVEFORMAT f = format(11025, 8, 1);
  HWAVEOUT second = 0;
  EXPECT_EQ(waveOutOpen(&second, WAVE_MAPPER, &f.wf, hwnd, 0, CALLBACK_WINDOW), MMSYSERR_ALLOCATED);
  EXPECT_EQ(waveOutClose(device), 0u);
  EXPECT_EQ(waveOutClose(device), MMSYSERR_INVALHANDLE);
  // Done after the close, so the refusal below cannot come from a device still in use.
  simSetSoundDevice(false);
  EXPECT_NE(waveOutOpen(&second, WAVE_MAPPER, &f.wf, hwnd, 0, CALLBACK_WINDOW), MMSYSERR_NOERROR);
}

TEST_F(Wave, RefusesWhatIsNoPlayableFormatOrHeader) {
  // Each entry spoils one value: the sample size, the channel count, then the rate.
  PCMWAVEFORMAT bad[] = {format(11025, 12, 1), format(11025, 8, 3), format(10, 8, 1)};
  for (PCMWAVEFORMAT& f : bad) {
    HWAVEOUT h = 0;
    EXPECT_EQ(waveOutOpen(&h, WAVE_MAPPER, &f.wf, hwnd, 0, CALLBACK_WINDOW), WAVERR_BADFORMAT);
  }
  open();
  EXPECT_EQ(waveOutWrite(device, &headers[0], sizeof(WAVEHDR)), WAVERR_UNPREPARED);
  EXPECT_EQ(waveOutPrepareHeader(device, &headers[0], 32 - 1), MMSYSERR_INVALPARAM);
  write(0);
  // The header is still queued from write(0), so it cannot be queued twice.
  EXPECT_EQ(waveOutWrite(device, &headers[0], sizeof(WAVEHDR)), WAVERR_STILLPLAYING);
  waveOutReset(device);
  waveOutClose(device);
}

TEST_F(Wave, FormatAndBytesOfEachBlockAreTraced) {
  PCMWAVEFORMAT f = format(22050, 16, 2);
  ASSERT_EQ(waveOutOpen(&device, WAVE_MAPPER, &f.wf, hwnd, 0, CALLBACK_WINDOW), 0u);
  write(3);
  EXPECT_TRUE(traceHas("wave-open 22050 16 2"));
  // 4412 is the size of data[3], 4 x 1103 bytes; what follows fnv= is not compared.
  EXPECT_TRUE(traceHas("wave-write 22050 16 2 4412 fnv=")) << traceText();
  pumpUntil(1);
  EXPECT_EQ(done.size(), 1u);
}

}  // namespace
