// Whole numbers in settings values.
#include <gtest/gtest.h>

#include "common/settingsnumber.h"

namespace {

// Blanks and one sign may come before the digits or the dollar, but a trailing blank spoils the
// value. Numbers outside 32 bits give 0 instead of wrapping: -2147483648 is read, 2147483648 is
// not. Leading zeros do not mean octal, so 0010 is 10.
TEST(SettingsNumberTest, ReadsDecimalAndDollarHexAndGivesZeroForEverythingElse) {
  struct Case {
    const char* value;
    int32_t number;
  } cases[] = {
      {"7", 7},
      {"  15", 15},
      {"+3", 3},
      {"-12", -12},
      {"$1F", 31},
      {"$ff", 255},
      {"-$10", -16},
      {"0010", 10},
      {"2147483647", 2147483647},
      {"-2147483648", INT32_MIN},
      {"2147483648", 0},
      {"-2147483649", 0},
      {"99999999999999999999", 0},
      {"", 0},
      {"   ", 0},
      {"+", 0},
      {"-", 0},
      {"$", 0},
      {"x7", 0},
      {"7x", 0},
      {"1 2", 0},
      {"15 ", 0},
      {"$1G", 0},
      {"0x1F", 0},
      {"1.5", 0},
      {"--1", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(readSettingsNumber(c.value), c.number) << "value \"" << c.value << "\"";
    EXPECT_EQ(readSettingsNumber(shortText(c.value)), c.number) << "value \"" << c.value << "\"";
  }
  // The cast picks the pointer overload, where null counts as no number.
  EXPECT_EQ(readSettingsNumber(static_cast<const char*>(nullptr)), 0);
}

}  // namespace
