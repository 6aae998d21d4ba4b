// A data folder of the fuzz target's own under /tmp, named after the target, made the VERBIA_PREFIX of
// the run so that no user's settings or files take part, and removed when the fuzzer exits.
#pragma once
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include <stdlib.h>

static std::string makeFuzzDataFolder(const char* name) {
  char folder[96];
  std::snprintf(folder, sizeof folder, "/tmp/verbia-fuzz-%s-XXXXXX", name);
  if (mkdtemp(folder) == nullptr) std::abort();
  setenv("VERBIA_PREFIX", folder, 1);
  static std::string made;
  made = folder;
  std::atexit([] {
    std::error_code ignored;
    std::filesystem::remove_all(made, ignored);
  });
  return made;
}
