// The diphone index: loading, the binary search, the directories, and the whole speech data's load
// and release.
#include <gtest/gtest.h>

#include <cstring>

#include "synth/synth.h"
#include "tests/synth/synthfixture.h"

namespace {

struct DatabaseTest : ::testing::Test {
  void SetUp() override {
    resetSynthDefaults();
    writeSettings("");
    writeRecording("_1", 0, 0);  // makes the letters folder exist, for the tests that write no database
  }
  void TearDown() override { freeSpeechData(); }
};

void writeIndex(const std::string& base, const std::vector<uint8_t>& bytes) {
  writeHostFile(hostPathOnC("verbia/som/difones/" + base + ".IND"), bytes);
  writeHostFile(hostPathOnC("verbia/som/difones/" + base + ".DIF"), std::vector<uint8_t>(16, 128));
}

std::string currentPlace() {
  char dir[260] = {};
  dosGetCurrentDir(0, dir, sizeof dir);
  return std::to_string(dosGetDrive()) + ":" + dir;
}

}  // namespace

TEST_F(DatabaseTest, BinarySearchFindsEveryRecordAndNothingOutsideThem) {
  // Names chosen to put prefixes, neighbours and both ends of the order under test.
  std::vector<FixturePiece> pieces = {{"$A", 10},  {"$AB", 11}, {"$ABC", 12}, {"$K", 13},
                                      {"$KA", 14}, {"$Z", 15},  {"_98", 16},  {"$kA", 17}};
  writeDatabase("DIFONES2", pieces);
  ASSERT_TRUE(loadDiphoneDatabase());
  ASSERT_EQ(diphoneRecordCount(), 8);

  struct Case {
    const char* wanted;
    int size;  // 0: not found
  } cases[] = {
      {"$A", 10},       {"$AB", 11}, {"$ABC", 12}, {"$K", 13},
      {"$KA", 14},      {"$Z", 15},  {"_98", 16},  {"$ka", 14},  // small letters are looked up as capitals
      {"$abc", 12},     {"$", 0},                                // before every record
      {"!", 0},         {"\xff", 0},                             // after every record
      {"$AA", 0},                                                // between neighbours
      {"$ABCD", 0},                                              // longer than a present prefix
      {"$KAZAKAZA", 0},                                          // nine characters
      {"", 0},
  };
  for (const Case& c : cases) {
    DiphoneRecord record;
    bool found = findDiphone(shortText(c.wanted), record);
    EXPECT_EQ(found, c.size != 0) << c.wanted;
    if (found) {
      EXPECT_EQ(record.size, c.size) << c.wanted;
    }
  }
  // The record spelled with a small letter sorts after the capitals and can never be asked for.
  DiphoneRecord record;
  EXPECT_TRUE(findDiphone(shortText("$KA"), record));
  EXPECT_EQ(record.size, 14);
}

TEST_F(DatabaseTest, RecordsDecodeSizeOffsetAndTheReadTakesTheirBytes) {
  writeDatabase("DIFONES2", {{"$A", 3}, {"$B", 300}, {"$C", 5}});
  ASSERT_TRUE(loadDiphoneDatabase());
  DiphoneRecord record;
  ASSERT_TRUE(findDiphone(shortText("$C"), record));
  EXPECT_EQ(record.offset, 303);
  EXPECT_STREQ(record.name, "$C");
  uint8_t bytes[5] = {};
  readDiphoneSamples(record, 5, bytes);
  for (uint8_t b : bytes) EXPECT_EQ(b, pieceValue(2));
}

TEST_F(DatabaseTest, IndexSizesEmptyOddAndTooLarge) {
  // Empty: loads, and nothing is found.
  writeIndex("DIFONES2", {});
  ASSERT_TRUE(loadDiphoneDatabase());
  EXPECT_EQ(diphoneRecordCount(), 0);
  DiphoneRecord record;
  EXPECT_FALSE(findDiphone(shortText("$A"), record));
  freeSpeechData();

  // 31 bytes: two records, the last byte ignored.
  std::vector<uint8_t> two = indexBytes({{"$A", 1}, {"$B", 1}});
  two.push_back(0x7f);
  writeIndex("DIFONES2", two);
  ASSERT_TRUE(loadDiphoneDatabase());
  EXPECT_EQ(diphoneRecordCount(), 2);
  EXPECT_TRUE(findDiphone(shortText("$B"), record));
  freeSpeechData();

  // 65535 bytes is the largest index held; one byte more is refused whole.
  std::vector<FixturePiece> many;
  for (int i = 0; i < 4369; ++i) {
    char name[9];
    std::snprintf(name, sizeof name, "$%05d", i);
    many.push_back({name, 1});
  }
  std::vector<uint8_t> full = indexBytes(many);
  ASSERT_EQ(full.size(), 65535u);
  writeIndex("DIFONES2", full);
  ASSERT_TRUE(loadDiphoneDatabase());
  EXPECT_EQ(diphoneRecordCount(), 4369);
  EXPECT_TRUE(findDiphone(shortText("$04368"), record));
  freeSpeechData();

  full.push_back(0);
  writeIndex("DIFONES2", full);
  EXPECT_FALSE(loadDiphoneDatabase());
  EXPECT_FALSE(diphoneIndexLoaded());
  EXPECT_FALSE(findDiphone(shortText("$00000"), record));
}

TEST_F(DatabaseTest, DirectoriesFromSettingsGetOneBackslash) {
  writeDatabase("DIFONES2", {{"$A", 1}});
  struct Case {
    const char* settings;
    const char* letters;
    const char* diphones;
  } cases[] = {
      {"", "c:\\verbia\\som\\letras\\", "c:\\verbia\\som\\difones\\"},
      {"[TRADUTOR]\r\ndirLetras=C:\\verbia\\som\\letras\\\r\nDIRDIFONES=C:\\verbia\\som\\difones\r\n",
       "C:\\verbia\\som\\letras\\", "C:\\verbia\\som\\difones\\"},
  };
  for (const Case& c : cases) {
    writeSettings(c.settings);
    ASSERT_TRUE(loadDiphoneDatabase()) << c.settings;
    EXPECT_STREQ(synthSettings().synthLettersDirectory.chars, c.letters);
    EXPECT_STREQ(synthSettings().diphoneDirectory.chars, c.diphones);
    freeSpeechData();
  }
}

TEST_F(DatabaseTest, RelativeSettingsAreTakenFromTheStartDirectory) {
  writeDatabase("DIFONES2", {{"$A", 1}});
  writeSettings("[TRADUTOR]\r\ndirLetras=som\\letras\r\nDIRDIFONES=som\\difones\r\n");
  ASSERT_EQ(dosSetDrive(2), 0);
  ASSERT_EQ(dosChangeDir("C:\\verbia"), 0);
  ASSERT_TRUE(loadDiphoneDatabase());
  // The start directory may come back in capitals: names are the same in any case.
  EXPECT_STRCASEEQ(synthSettings().synthLettersDirectory.chars, "C:\\verbia\\som\\letras\\");
  EXPECT_STRCASEEQ(synthSettings().diphoneDirectory.chars, "C:\\verbia\\som\\difones\\");
}

TEST_F(DatabaseTest, TheCurrentDirectoryIsKeptWhateverTheLoadGives) {
  writeDatabase("DIFONES2", {{"$A", 1}});
  const char* settings[] = {
      "",                                                      // success
      "[TRADUTOR]\r\ndirLetras=c:\\no\\such\\folder\r\n",      // letters folder missing
      "[TRADUTOR]\r\nDIRDIFONES=c:\\verbia\\som\\letras\r\n",  // index missing
  };
  bool expected[] = {true, false, false};
  for (int start = 0; start < 2; ++start) {
    if (start == 0) {
      ASSERT_EQ(dosSetDrive(25), 0);  // Z:, the host's root, where the program starts
    } else {
      ASSERT_EQ(dosSetDrive(2), 0);
      ASSERT_EQ(dosChangeDir("C:\\WINDOWS"), 0);
    }
    for (int i = 0; i < 3; ++i) {
      writeSettings(settings[i]);
      std::string before = currentPlace();
      char beforeOnC[260] = {};
      dosGetCurrentDir(3, beforeOnC, sizeof beforeOnC);
      EXPECT_EQ(loadDiphoneDatabase(), expected[i]) << settings[i];
      EXPECT_EQ(currentPlace(), before) << settings[i];
      char afterOnC[260] = {};
      dosGetCurrentDir(3, afterOnC, sizeof afterOnC);
      EXPECT_STREQ(afterOnC, beforeOnC) << settings[i];
      freeSpeechData();
    }
  }
}

TEST_F(DatabaseTest, AMissingDataFileFailsButLeavesTheIndexForTheRelease) {
  writeDatabase("DIFONES2", {{"$A", 1}});
  removeHostFile(hostPathOnC("verbia/som/difones/DIFONES2.DIF"));
  EXPECT_FALSE(loadDiphoneDatabase());
  EXPECT_TRUE(diphoneIndexLoaded());
  freeSpeechData();
  EXPECT_FALSE(diphoneIndexLoaded());
}

TEST_F(DatabaseTest, LoadSpeechDataCodesAndRelease) {
  writeDatabase("DIFONES2", {{"$A", 1}});
  writeRulesAndExceptions();
  EXPECT_EQ(loadSpeechData(), 0);
  EXPECT_TRUE(synthesisBlockPresent());
  freeSpeechData();
  EXPECT_FALSE(synthesisBlockPresent());
  EXPECT_FALSE(diphoneIndexLoaded());
  freeSpeechData();  // a second release finds nothing to do

  synthSettings().diphoneDatabaseName = shortText("DIFONES3");  // not there
  EXPECT_EQ(loadSpeechData(), 1);
  EXPECT_FALSE(synthesisBlockPresent());
  freeSpeechData();

  synthSettings().diphoneDatabaseName = shortText("DIFONES2");
  removeHostFile(hostPathOnC("verbia/som/difones/portug.exc"));
  EXPECT_EQ(loadSpeechData(), 2);
  EXPECT_FALSE(synthesisBlockPresent());
  freeSpeechData();

  writeRulesAndExceptions();
  removeHostFile(hostPathOnC("verbia/som/difones/regras.rgr"));
  EXPECT_EQ(loadSpeechData(), 2);
  freeSpeechData();
  EXPECT_FALSE(diphoneIndexLoaded());
}
