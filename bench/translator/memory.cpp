// The heap the loaded rules and exceptions take: glibc's count of bytes in use before and after
// loadRules and loadExceptions read the two files named on the command line (host paths).
#include <malloc.h>

#include <cstdio>
#include <string>

#include "common/files.h"
#include "translator/translator.h"

namespace {

// A host path as the file layer names it: drive Z: is the host's root. False when it is too long.
bool onDriveZ(const char* host, ShortText& name) {
  std::string dos = std::string("Z:") + host;
  if (dos.size() > static_cast<size_t>(fileNameLimit)) return false;
  for (char& c : dos) {
    if (c == '/') c = '\\';
  }
  name = shortText(dos.c_str());
  return true;
}

size_t heapInUse() { return mallinfo2().uordblks; }

}  // namespace

int main(int argc, char** argv) {
  ShortText rulesName, exceptionsName;
  if (argc != 3 || argv[1][0] != '/' || argv[2][0] != '/') {
    std::fprintf(stderr, "usage: verbia_bench_translator_memory /RULES /EXCEPTIONS (absolute host paths)\n");
    return 2;
  }
  if (!onDriveZ(argv[1], rulesName) || !onDriveZ(argv[2], exceptionsName)) {
    std::fprintf(stderr, "a path is longer than the %d characters the file layer takes\n", fileNameLimit - 2);
    return 2;
  }
  resetTranslatorDefaults();
  size_t start = heapInUse();
  if (!loadRules(rulesName)) {
    std::fprintf(stderr, "cannot open %s\n", argv[1]);
    return 1;
  }
  size_t rulesBytes = heapInUse() - start;
  if (!loadExceptions(exceptionsName)) {
    std::fprintf(stderr, "cannot open %s\n", argv[2]);
    return 1;
  }
  size_t exceptionBytes = heapInUse() - start - rulesBytes;
  int rules = 0;
  for (int c = firstRuleCode; c <= lastRuleCode; ++c) {
    for (const PronunciationRule* r = ruleList(static_cast<uint8_t>(c)); r != nullptr; r = r->next) ++rules;
  }
  std::printf("rules       %d, %zu bytes of heap (%zu bytes a record)\n", rules, rulesBytes, sizeof(PronunciationRule));
  std::printf("exceptions  %d, %zu bytes of heap (and the table's %zu bytes outside it)\n", exceptionCount(),
              exceptionBytes, sizeof(ExceptionTable));
  releaseRulesAndExceptions();
  return 0;
}
