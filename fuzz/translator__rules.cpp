// Arbitrary bytes as a rules file and an exceptions file (split at the first NUL, or in half), then a
// conversion of a fixed text and of the input's own first bytes with what was loaded.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "translator/translator.h"

static ShortText writeFile(const char* suffix, const uint8_t* data, size_t size) {
  char host[96];
  std::snprintf(host, sizeof host, "/tmp/verbia-fuzz-%d-%s", static_cast<int>(getpid()), suffix);
  std::FILE* f = std::fopen(host, "wb");
  if (f != nullptr) {
    if (size > 0) std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  char dos[100] = "Z:";
  for (int i = 0; host[i] != 0; ++i) dos[2 + i] = host[i] == '/' ? '\\' : host[i];
  return shortText(dos);
}

static void removeFiles() {
  char host[96];
  std::snprintf(host, sizeof host, "/tmp/verbia-fuzz-%d-rules", static_cast<int>(getpid()));
  std::remove(host);
  std::snprintf(host, sizeof host, "/tmp/verbia-fuzz-%d-exceptions", static_cast<int>(getpid()));
  std::remove(host);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const void* nul = std::memchr(data, 0, size);
  size_t split = nul != nullptr ? static_cast<size_t>(static_cast<const uint8_t*>(nul) - data) : size / 2;
  size_t rest = split < size ? split + 1 : size;
  loadRules(writeFile("rules", data, split));
  loadExceptions(writeFile("exceptions", data + rest, size - rest));
  removeFiles();
  ShortText out;
  textToPhonetic(shortText("Ol\xE1, cora\xE7\xE3o! qu\xEA p\xE1ssaro 1997 x\tq"), out);
  textToPhonetic(shortText(reinterpret_cast<const char*>(data), size), out);
  if (out.length > shortTextCapacity) __builtin_trap();
  releaseRulesAndExceptions();
  return 0;
}
