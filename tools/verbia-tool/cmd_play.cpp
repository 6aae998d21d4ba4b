// verbia-tool play FILE...: plays each WAV file through the sound output, as the program plays its
// recordings, and prints "FILE<TAB>CODE" for each: 0 played, -1 not a playable WAV file (or missing),
// any other code the device's open error. Runs on the headless host unless VERBIA_HOST names another.
// Exit code: 0 when every file gave 0, 1 otherwise, 2 for a usage error.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "common/files.h"
#include "common/programend.h"
#include "console/console.h"
#include "hosts/hosts.h"
#include "platform/platform.h"
#include "sound/sound.h"

namespace {

constexpr int dosPathBytes = 1024;

// The file's folder becomes the current directory and the bare name is played, since the file layer
// takes only the first fileNameLimit characters of a name. A bare name longer than that is played through a short
// link to it in a folder of our own.
int16_t playHostFile(const char* hostPath) {
  namespace fs = std::filesystem;
  std::error_code error;
  fs::path file = fs::absolute(hostPath, error);
  fs::path link;
  if (!error && file.filename().string().size() > static_cast<size_t>(fileNameLimit)) {
    link = fs::temp_directory_path(error) / ("verbia-play-" + std::to_string(getpid()) + ".wav");
    fs::remove(link, error);
    fs::create_symlink(file, link, error);
    if (!error) file = link;
  }
  char dosPath[dosPathBytes];
  int16_t result = -1;
  if (platformDosPathFromHost(file.c_str(), dosPath, dosPathBytes)) {
    const char* name = dosPath;
    char* lastSlash = std::strrchr(dosPath, '\\');
    if (lastSlash != nullptr) {
      std::string folder(dosPath, static_cast<size_t>(lastSlash - dosPath));
      if (folder.size() == 2) folder += '\\';  // "Z:" alone is the drive's root
      dosSetDrive((folder[0] | 0x20) - 'a');
      if (dosChangeDir(folder.c_str()) == 0) name = lastSlash + 1;
    }
    char ansiName[dosPathBytes];
    OemToAnsi(name, ansiName);
    result = playWavFile(ansiName);
  }
  if (!link.empty()) fs::remove(link, error);
  return result;
}

}  // namespace

int tool_play(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: verbia-tool play FILE...\n");
    return 2;
  }
  setenv("VERBIA_HOST", "headless", 0);  // a choice already made stands
  if (!startPlatformForProgram()) return 1;
  initConsole();
  resetSoundDefaults();
  createConsoleWindow();  // the device sends its notices to the console window
  int failures = 0;
  for (int i = 1; i < argc; ++i) {
    int16_t code = playHostFile(argv[i]);
    if (code != 0) ++failures;
    std::printf("%s\t%d\n", argv[i], code);
    std::fflush(stdout);
  }
  // Through the program's end, so that the host gives the sound device back; without the window the
  // console's exit hook has nothing to keep open.
  DestroyWindow(consoleWindow());
  endProgram(failures == 0 ? 0 : 1);
}
