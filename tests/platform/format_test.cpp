// wvsprintf reads its arguments from an array of pointer-sized slots.
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "platform/platform.h"

namespace {

TEST(Wvsprintf, FormatsFromTheArgumentSlots) {
  const char* title = "Z:\\VERBIA\\VERBIA-HTML";
  struct Case {
    const char* format;
    // Numbers and string pointers share one slot type. The -5 is widened to the full slot, and %d
    // must still give it back as a negative int.
    uintptr_t arg;
    const char* expected;
  } cases[] = {
      {"(Programa terminado - %s)", reinterpret_cast<uintptr_t>(title),
       "(Programa terminado - Z:\\VERBIA\\VERBIA-HTML)"},
      {"%d%%", static_cast<uintptr_t>(-5), "-5%"},
      {"[%5u]", 42, "[   42]"},
      {"[%-4x]", 255, "[ff  ]"},
      {"%03d", 7, "007"},
      {"%c!", 'a', "a!"},
      {"%.3s", reinterpret_cast<uintptr_t>("abcdef"), "abc"},
      {"%s", 0, "(null)"},
  };
  for (const Case& c : cases) {
    char buffer[1024];
    uintptr_t args[1] = {c.arg};
    int n = wvsprintf(buffer, c.format, args);
    EXPECT_EQ(std::string(buffer), c.expected) << c.format;
    // The result counts the characters written without the closing NUL: "[   42]" gives 7.
    EXPECT_EQ(n, static_cast<int>(std::string(c.expected).size()));
  }
  // Never more than the platform's 1024 bytes.
  std::string longText(3000, 'x');
  // Exactly the limit in size: of the 3000 characters, 1023 fit and the last byte is left for the
  // NUL.
  char buffer[1024];
  uintptr_t args[1] = {reinterpret_cast<uintptr_t>(longText.c_str())};
  EXPECT_EQ(wvsprintf(buffer, "%s", args), 1023);
}

}  // namespace
