// The WAV walk on arbitrary bytes: they are written as a file of drive C: and played on the simulated
// device, whose virtual clock makes even long data play at once. Nothing may read or write out of
// bounds, and the walk must end.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "console/console.h"
#include "hosts/sim/sim.h"
#include "platform/platform.h"
#include "sound/sound.h"

namespace {

bool startOnce() {
  static bool started = false;
  if (started) return true;
  std::string prefix = std::filesystem::temp_directory_path() / "verbia-fuzz-wav";
  std::filesystem::create_directories(prefix + "/drive_c");
  setenv("VERBIA_PREFIX", prefix.c_str(), 1);
  setenv("VERBIA_SIM_TIME_LIMIT_MS", "1000000000000", 1);  // the virtual clock adds up over the runs
  if (!platformStart(&simHost)) return false;
  initConsole();
  resetSoundDefaults();
  createConsoleWindow();
  started = true;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!startOnce()) return 0;
  HFILE f = _lcreat("C:\\FUZZ.WAV", 0);
  if (f == HFILE_ERROR) return 0;
  if (size > 0) _lwrite(f, data, static_cast<UINT>(size));
  _lclose(f);
  int16_t result = playWavFile("C:\\FUZZ.WAV");
  if (result != 0 && result != -1 && result != WAVERR_BADFORMAT) {
    // Any other code is an open error the simulated device never gives.
    std::abort();
  }
  while (soundIsPlaying()) {
  }
  if (queuedBlockCount() != 0) std::abort();
  simResetForTest();
  return 0;
}
