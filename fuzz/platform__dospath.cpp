// DOS names from outside (typed file names, settings values) on the file layer: whatever the bytes,
// a name on C: resolves to a host path inside the data folder's drive_c, and opening never crashes.
#include <sys/stat.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz/fuzzfolder.h"
#include "platform/platform.h"

static std::string root;

static void prepare() {
  std::string dir = makeFuzzDataFolder("dospath");
  root = dir + "/drive_c";
  mkdir(root.c_str(), 0777);
  mkdir((root + "/Verbia").c_str(), 0777);
  mkdir((root + "/Verbia/Som").c_str(), 0777);
  FILE* f = std::fopen((root + "/Verbia/Som/_97.wav").c_str(), "wb");
  if (f != nullptr) std::fclose(f);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (root.empty()) prepare();
  char name[128];
  size_t n = size < sizeof name - 1 ? size : sizeof name - 1;
  std::memcpy(name, data, n);
  name[n] = 0;
  char host[4096];
  for (const char* prefix : {"C:\\", "c:", ""}) {
    char path[160];
    std::snprintf(path, sizeof path, "%s%s", prefix, name);
    // A bare name is on C: only while C: is current and the name names no drive ('/' means Z:).
    if (prefix[0] == 0 && (dosGetDrive() != 2 || name[0] == '/' || (name[0] != 0 && name[1] == ':'))) continue;
    if (platformHostPathFromDos(path, host, sizeof host)) {
      bool inside =
          std::strncmp(host, root.c_str(), root.size()) == 0 && (host[root.size()] == 0 || host[root.size()] == '/');
      if (!inside) std::abort();  // a C: name left the drive
      if (std::strstr(host + root.size(), "/../") != nullptr) std::abort();
    }
    HFILE f = _lopen(path, OF_READ);
    if (f != HFILE_ERROR) _lclose(f);
  }
  // Changing directory by the same names must keep C:'s directory inside too.
  dosChangeDir(name);
  char dir[512];
  dosGetCurrentDir(3, dir, sizeof dir);
  dosSetDrive(data != nullptr && size > 0 && (data[0] & 1) ? 2 : 25);
  return 0;
}
