// The settings reader against the profile-string rules.
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "platform/platform.h"
#include "tests/support/support.h"

namespace {

std::string read(const char* section, const char* key, const char* def, int size = 80, const char* file = "VERBIA.INI",
                 int* result = nullptr) {
  char buffer[256];
  std::memset(buffer, '#', sizeof buffer);
  int n = GetPrivateProfileString(section, key, def, buffer, size, file);
  if (result != nullptr) *result = n;
  std::string value(buffer, static_cast<size_t>(n));
  EXPECT_EQ(buffer[n], 0) << "NUL after the value";
  return value;
}

const char fixture[] = "[section1]\r\nname1=val1\r\nname2=\"val2\"\r\nname3\r\nname4=a\r\n[section2]\r\n";

TEST(Profile, ValuesAndDefaultsFollowThePlatformRules) {
  ASSERT_TRUE(writeSettings(std::string(fixture) +
                            "[ Video ]\r\n  CorFundo  =  1 \t\r\n; LENTO=S\r\nLento='sim'\r\nlento=NAO\r\n"
                            "quote=\"open\r\nempty=\r\n[section1]\r\nname9=late\r\n"));
  struct Case {
    const char* section;
    const char* key;
    const char* def;
    const char* expected;
  } cases[] = {
      {"section1", "name1", "d", "val1"},
      {"SECTION1", "NaMe1", "d", "val1"},           // sections and keys without regard to case
      {"section1", "name2", "d", "val2"},           // matching quotes stripped
      {"section1", "name3", "default", "default"},  // a line without '=' is no key
      {"section1", "name4", "d", "a"},
      {"section1", "name9", "late?", "late?"},          // a second [section1] is not read
      {"section1", "missing", "default  ", "default"},  // the default loses its trailing blanks
      {"section1", "missing", "one two  ", "one two"},
      {"section1", "missing", nullptr, ""},
      {"nosuch", "name1", "default", "default"},
      {"", "name1", "default", "default"},
      {"section1", "", "default", "default"},
      {"video", "corfundo", "0", "1"},   // [ Video ] trimmed, blanks around key and value cut
      {"VIDEO", "LENTO", "NAO", "sim"},  // comment line skipped, first of duplicates wins
      {"VIDEO", "quote", "", "\"open"},  // unmatched quote kept
      {"VIDEO", "empty", "x", ""},       // a key with an empty value is a key
      {"section2", "name1", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(read(c.section, c.key, c.def), c.expected) << "[" << c.section << "] " << c.key;
  }
}

TEST(Profile, ShortBuffersAndMissingFiles) {
  ASSERT_TRUE(writeSettings(fixture));
  int n;
  EXPECT_EQ(read("section1", "name1", "", 4, "VERBIA.INI", &n), "val");
  EXPECT_EQ(n, 3);
  EXPECT_EQ(read("section1", "name1", "", 5), "val1");
  EXPECT_EQ(read("section1", "name4", "", 1), "");
  EXPECT_EQ(read("section1", "missing", "default", 4), "def");
  char untouched[4] = {'x', 'x', 'x', 'x'};
  EXPECT_EQ(GetPrivateProfileString("section1", "name1", "", untouched, 0, "VERBIA.INI"), 0);
  EXPECT_EQ(untouched[0], 'x');
  EXPECT_EQ(read("section1", "name1", "default", 80, "NOSUCH.INI"), "default");
  EXPECT_EQ(read("section1", "name1", "default", 80, ""), "default");
  EXPECT_EQ(read("section1", "name1", "default", 80, nullptr), "default");
  // A full path works as well as the bare name, in any case.
  EXPECT_EQ(read("section1", "name1", "", 80, "c:\\windows\\verbia.ini"), "val1");
}

TEST(Profile, LineEndsAndRereading) {
  for (const char* text : {"[s]\rk=cr\r", "[s]\nk=lf\n", "[s]\r\nk=crlf"}) {
    ASSERT_TRUE(writeSettings(text));
    std::string expected = std::string(text).find("crlf") != std::string::npos ? "crlf"
                           : std::string(text).find("cr") != std::string::npos ? "cr"
                                                                               : "lf";
    EXPECT_EQ(read("s", "k", ""), expected);  // also: each call reads the changed file
  }
  ASSERT_TRUE(writeSettings("key=before any section\r\n[s]\r\n"));
  EXPECT_EQ(read("", "key", "d"), "d");
}

TEST(Profile, ListsOfSectionsAndKeys) {
  ASSERT_TRUE(writeSettings(fixture));
  int n;
  EXPECT_EQ(read(nullptr, "ignored", "", 80, "VERBIA.INI", &n), std::string("section1\0section2\0", 18));
  EXPECT_EQ(n, 18);
  EXPECT_EQ(read("section1", nullptr, "", 80, "VERBIA.INI", &n), std::string("name1\0name2\0name4\0", 18));
  EXPECT_EQ(read(nullptr, nullptr, "", 16, "VERBIA.INI", &n), std::string("section1\0secti\0", 15).substr(0, 14));
  EXPECT_EQ(n, 14);

  // The first name fits with its NUL but leaves no room for the list's final one: it is cut by one
  // character, and nothing is written past the buffer.
  char buffer[16];
  std::memset(buffer, '#', sizeof buffer);
  n = GetPrivateProfileString(nullptr, nullptr, "", buffer, 10, "VERBIA.INI");
  EXPECT_EQ(n, 8);
  EXPECT_EQ(std::string(buffer, 10), std::string("section1\0\0", 10));
  EXPECT_EQ(buffer[10], '#');
}

}  // namespace
