// The test program's main: a fresh temporary data folder for the process, the platform on the sim
// host, then every test.
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "hosts/sim/sim.h"
#include "platform/host.h"

static int removeEntry(const char* path, const struct stat*, int, struct FTW*) { return std::remove(path); }

// The data folder goes away however the process ends (a test may end it through the program's own
// exit), but only in the process that made it: death tests' children share it.
static struct {
  char prefix[64] = "/tmp/verbia-test-XXXXXX";
  pid_t owner = 0;
} testProcess;

static void removeDataFolder() {
  if (testProcess.owner == getpid()) nftw(testProcess.prefix, removeEntry, 16, FTW_DEPTH | FTW_PHYS);
}

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  char* prefix = testProcess.prefix;
  if (mkdtemp(prefix) == nullptr) {
    std::perror("verbia tests: cannot make a temporary data folder");
    return 2;
  }
  testProcess.owner = getpid();
  std::atexit(removeDataFolder);
  setenv("VERBIA_PREFIX", prefix, 1);
  mkdir((std::string(prefix) + "/drive_c").c_str(), 0777);
  // The sim host's own settings come from the tests, not from the caller's environment.
  unsetenv("VERBIA_SIM_KEYS");
  unsetenv("VERBIA_SIM_TRACE");
  unsetenv("VERBIA_SIM_CLOCK");
  unsetenv("VERBIA_SIM_SOUND");
  unsetenv("VERBIA_SIM_TIME_LIMIT_MS");
  if (!platformStart(&simHost)) {
    std::fprintf(stderr, "verbia tests: the sim host did not start\n");
    return 2;
  }
  return RUN_ALL_TESTS();
}
