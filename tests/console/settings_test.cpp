// The [VIDEO] settings and the clipboard.
#include <cstring>

#include "tests/console/consoletest.h"

namespace {

using SettingsTest = ConsoleTest;

// The attribute is the background times 16 plus the text colour, kept in one byte, with defaults 0
// and 7. Numbers out of range are not refused: CORFUNDO=16 gives 256 + 7, whose low byte is 7;
// CORFUNDO=-1 gives -16 + 7, or 0xF7; CORLETRA=17 spills into the background. An empty value keeps
// the default, x7 counts as 0 and $ introduces hexadecimal.
TEST_F(SettingsTest, VideoSettingsChooseColoursAndScrolling) {
  struct Case {
    const char* ini;  // nullptr: no settings file at all
    int attribute;
    bool slow;
  } cases[] = {
      {nullptr, 0x07, false},
      {"[VIDEO]\nCORFUNDO=1\nCORLETRA=15\n", 31, false},
      {"[VIDEO]\nCORLETRA=17\n", 17, false},
      {"[VIDEO]\nCORFUNDO=16\n", 0x07, false},
      {"[VIDEO]\nCORLETRA=x7\n", 0x00, false},
      {"[VIDEO]\nCORFUNDO=$F\nCORLETRA=$0\n", 0xF0, false},
      {"[VIDEO]\nCORFUNDO=-1\n", 0xF7, false},
      {"[VIDEO]\nCORFUNDO=\nCORLETRA=\n", 0x07, false},
      {"[video]\ncorfundo = 2 \n", 0x27, false},
      {"[VIDEO]\nLENTO=sim\n", 0x07, true},
      {"[VIDEO]\nLENTO=S\n", 0x07, true},
      {"[VIDEO]\nLENTO=NAO\n", 0x07, false},
      {"[VIDEO]\nLENTO=1\n", 0x07, false},
      {"[VIDEO]\nLENTO=\n", 0x07, false},
      {"[OUTRA]\nLENTO=S\nCORLETRA=1\n", 0x07, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ini != nullptr ? c.ini : "no VERBIA.INI");
    if (c.ini != nullptr) {
      ASSERT_TRUE(writeSettings(c.ini));
    } else {
      std::remove(testDriveCPath("WINDOWS/VERBIA.INI").c_str());
    }
    // Called directly, so the settings are read anew for each case without making a window.
    readVideoSettings();
    EXPECT_EQ(consoleTextAttribute(), c.attribute);
    EXPECT_EQ(consoleSlowScroll(), c.slow);
  }
}

// The settings are read when the window is made: a change takes effect at the next window.
TEST_F(SettingsTest, SettingsAreReadWhenTheWindowIsMade) {
  ASSERT_TRUE(writeSettings("[VIDEO]\nCORFUNDO=1\nCORLETRA=14\n"));
  writeBytes("x");
  ASSERT_TRUE(writeSettings("[VIDEO]\nCORFUNDO=4\n"));
  // The y is written after the settings changed, yet has the old 0x1E; so does column 3, which no
  // write touched.
  writeBytes("y");
  EXPECT_EQ(consoleAttributeAt(2, 1), 0x1E);
  EXPECT_EQ(simScreenBackground(2, 1), RGB(0, 0, 255));
  EXPECT_EQ(simScreenForeground(2, 1), RGB(255, 255, 0));
  EXPECT_EQ(consoleAttributeAt(3, 1), 0x1E);
}

// The filler and the final zero make the buffer a valid string even when the paste stores nothing;
// 63 '#' then mean it was left untouched. The capacity must not exceed 64.
std::string paste(uint16_t capacity) {
  char buffer[64];
  std::memset(buffer, '#', sizeof buffer);
  buffer[sizeof buffer - 1] = 0;
  pasteFromClipboard(buffer, capacity);
  return buffer;
}

TEST_F(SettingsTest, PasteIsCutToTheCapacity) {
  writeBytes("");
  EXPECT_EQ(paste(10), "") << "an empty clipboard gives the empty text";
  simSetClipboard("abcdefgh");
  struct Case {
    uint16_t capacity;
    const char* text;
  } cases[] = {{0, "###############################################################"},
               {1, ""},
               {5, "abcd"},
               {8, "abcdefg"},
               {9, "abcdefgh"},
               {60, "abcdefgh"}};
  // The capacity includes the closing zero: 5 gives four characters, and 9 is the first here to
  // hold all eight. With 0 not even the zero is stored.
  for (const Case& c : cases) EXPECT_EQ(paste(c.capacity), c.text) << "capacity " << c.capacity;
}

TEST_F(SettingsTest, CopyPutsTheTextOnTheClipboard) {
  writeBytes("");
  char seen[64] = {};
  copyToClipboard(
      "m\xe3"
      "e.txt");
  ASSERT_TRUE(simClipboard(seen, sizeof seen));
  EXPECT_STREQ(seen,
               "m\xe3"
               "e.txt");
  EXPECT_EQ(paste(64),
            "m\xe3"
            "e.txt");
  // Copying the empty text replaces the old one; it does not leave the clipboard as it was.
  copyToClipboard("");
  ASSERT_TRUE(simClipboard(seen, sizeof seen));
  EXPECT_STREQ(seen, "");
  EXPECT_EQ(paste(64), "");

  // A clipboard someone else holds open: the copy changes nothing, the paste leaves its buffer.
  simSetClipboard("antes");
  ASSERT_TRUE(OpenClipboard(0));
  copyToClipboard("depois");
  EXPECT_EQ(paste(64), std::string(63, '#'));
  CloseClipboard();
  ASSERT_TRUE(simClipboard(seen, sizeof seen));
  EXPECT_STREQ(seen, "antes");
}

}  // namespace
