/*
 * Writes one settings file, then checks lookups by section and key, which ignore letter case.
 */
#include <gtest/gtest.h>

#include <string>

#include "speech/speech.h"
#include "tests/support/support.h"

namespace {

std::string setting(const char* section, const char* key) {
  ShortText value = readSuiteSetting(shortText(section), shortText(key));
  return std::string(value.chars, value.length);
}

TEST(SuiteSettings, SectionsKeysAndTheEightyByteBuffer) {
  std::string long100(100, 'x');
  ASSERT_TRUE(writeSettings(
      "[VERBIA]\r\nLEVIORA=SIM\r\n[navora]\r\ndirnavora = c:\\sons\\ \r\n[TRADUTOR]\r\nDIRLETRAS=" + long100 +
      "\r\nVAZIO=\r\n"));
  EXPECT_EQ(setting("", "LEVIORA"), "SIM");  // the empty section is VERBIA
  EXPECT_EQ(setting("VERBIA", "leviora"), "SIM");
  // The blanks around the equals sign and after the last backslash are dropped.
  EXPECT_EQ(setting("NAVORA", "DIRNAVORA"), "c:\\sons\\");
  // Of 100 characters written, 79 come back, one fewer than the buffer's 80 bytes.
  EXPECT_EQ(setting("TRADUTOR", "DIRLETRAS"), std::string(79, 'x'));
  EXPECT_EQ(setting("TRADUTOR", "VAZIO"), "");
  // An absent key reads just like VAZIO, present but empty.
  EXPECT_EQ(setting("TRADUTOR", "AUSENTE"), "");
  EXPECT_EQ(setting("NENHUMA", "LEVIORA"), "");
}

}  // namespace
