// verbia-tool number N...: the Portuguese words of each whole number, one line each, in UTF-8, with the
// trailing blank of a scale word kept.
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "common/latin1.h"
#include "numbers/numberwords.h"

int tool_number(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: verbia-tool number N...  (whole numbers from -2147483648 to 2147483647)\n");
    return 2;
  }
  int status = 0;
  for (int a = 1; a < argc; ++a) {
    char* end = nullptr;
    errno = 0;
    long long value = std::strtoll(argv[a], &end, 10);
    if (end == argv[a] || *end != 0 || errno == ERANGE || value < -2147483648LL || value > 2147483647LL) {
      std::fprintf(stderr, "verbia-tool number: not a 32-bit whole number: %s\n", argv[a]);
      status = 1;
      continue;
    }
    ShortText words = numberToWords(static_cast<int32_t>(value));
    char utf8[utf8BytesPerLatin1 * shortTextCapacity];
    std::fwrite(utf8, 1, latin1ToUtf8Into(words.chars, static_cast<size_t>(words.length), utf8, sizeof utf8), stdout);
    std::putchar('\n');
  }
  return status;
}
