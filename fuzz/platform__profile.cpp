// The settings reader on arbitrary bytes: the input becomes C:\WINDOWS\VERBIA.INI and keys are read
// from it, as the program reads its settings, and the lists of sections and keys too.
#include <sys/stat.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz/fuzzfolder.h"
#include "platform/platform.h"

static bool prepared = false;
// Set once by prepare and reused for the life of the process, so each input overwrites the same
// file.
static std::string iniPath;

// Must run before the first lookup, since makeFuzzDataFolder sets VERBIA_PREFIX, under which the
// settings file is found.
static void prepare() {
  std::string dir = makeFuzzDataFolder("profile");
  std::string windows = dir + "/drive_c/WINDOWS";
  mkdir((dir + "/drive_c").c_str(), 0777);
  mkdir(windows.c_str(), 0777);
  iniPath = windows + "/VERBIA.INI";
  prepared = true;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!prepared) prepare();
  FILE* f = std::fopen(iniPath.c_str(), "wb");
  if (f == nullptr) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  static const char* const lookups[][2] = {
      {"TRADUTOR", "VELOCIDADE"}, {"TRADUTOR", "DIRLETRAS"}, {"tradutor", "dirLetras"}, {"VIDEO", "LENTO"},
      {"VIDEO", "CORFUNDO"},      {"NAVORA", "DIRNAVORA"},   {"VERBIA", "LEVIORA"},     {"", ""},
  };
  char buffer[80];
  for (const auto& l : lookups) {
    // The result is the text's length without its terminator: with 80 bytes of buffer it can be at
    // most 79, and buffer[n] must be the closing zero.
    int n = GetPrivateProfileString(l[0], l[1], "default", buffer, sizeof buffer, "VERBIA.INI");
    if (n < 0 || n >= static_cast<int>(sizeof buffer) || buffer[n] != 0) std::abort();
  }
  // Small buffers force truncation: at size 1 only the terminator fits, so n must be 0. A null
  // section asks for the section names and a null key for the keys of VIDEO; for these lists only
  // the length is checked.
  for (int size : {1, 2, 3, 16, 80}) {
    int n = GetPrivateProfileString(nullptr, nullptr, "", buffer, size, "VERBIA.INI");
    if (n < 0 || n >= size) std::abort();
    n = GetPrivateProfileString("VIDEO", nullptr, "", buffer, size, "VERBIA.INI");
    if (n < 0 || n >= size) std::abort();
    n = GetPrivateProfileString("VIDEO", "CORLETRA", "7", buffer, size, "verbia.ini");
    if (n < 0 || n >= size || buffer[n] != 0) std::abort();
  }
  return 0;
}
