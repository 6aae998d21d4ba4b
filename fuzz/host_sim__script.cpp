// The sim host's keyboard scripts (files that tests and later engineers write) on arbitrary text:
// parsed or refused with a message, never a crash.
#include <cstdlib>
#include <cstring>
#include <string>

#include "hosts/sim/sim.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  char error[256];
  std::memset(error, 'x', sizeof error);
  bool ok = simLoadScript(text.c_str(), error, sizeof error);
  if (!ok && std::memchr(error, 0, sizeof error) == nullptr) std::abort();
  if (ok && simPendingEvents() < 0) std::abort();
  return 0;
}
