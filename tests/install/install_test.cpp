/*
 * Runs installDataFolder on real folders and checks both the report it returns and the files left
 * on disk. The first test installs into the data folder named by the environment, so the settings
 * can also be read back through the platform's profile reader. The others work under a fresh
 * temporary folder, where they lay out whatever the case needs before the call. They delete that
 * folder as their last step, so a fatal assertion on the way leaves it on disk.
 */
#include "install/install.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/platform.h"
#include "tests/support/support.h"

namespace {

// mkdtemp replaces the X's in place, so the pattern has to be a writable array and not a string
// literal. The pointer it returns points into that local array; the std::string return value
// copies the name before the array is gone.
std::string makeTempFolder() {
  char pattern[] = "/tmp/verbia-install-test-XXXXXX";
  const char* made = mkdtemp(pattern);
  EXPECT_NE(made, nullptr);
  return made != nullptr ? made : "/tmp";
}

// Sets both the access and the modification time, in whole seconds. A failed ASSERT here returns
// from this helper only; the calling test goes on.
void setModified(const std::string& path, time_t when) {
  const struct timespec times[2] = {{when, 0}, {when, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// The settings as the program reads them: through the platform's profile reader on drive C: of the
// test's own data folder.
TEST(DataFolder, NewSettingsHoldEveryKeyWithItsDefault) {
  const char* prefix = getenv("VERBIA_PREFIX");
  ASSERT_NE(prefix, nullptr);
  InstallReport report = installDataFolder(prefix, nullptr);
  ASSERT_TRUE(report.ok) << report.message;
  // Holds only for a data folder that has no VERBIA.INI yet, since settings already there are kept
  // and reported as not written.
  EXPECT_TRUE(report.settingsWritten);

  struct Key {
    const char* section;
    const char* key;
    const char* value;
  };
  // Twelve rows for eleven keys: DIRLETRAS comes twice, the second time in other letter case,
  // because section and key names must match without regard to case.
  const Key keys[] = {
      {"VERBIA", "LEVIORA", ""},
      {"TRADUTOR", "VELOCIDADE", ""},
      {"TRADUTOR", "DIRLETRAS", "c:\\verbia\\som\\letras"},
      {"tradutor", "dirLetras", "c:\\verbia\\som\\letras"},
      {"TRADUTOR", "DIRDIFONES", "c:\\verbia\\som\\difones"},
      {"TRADUTOR", "CORTEFON", ""},
      {"TRADUTOR", "SOBRAFON", ""},
      {"TRADUTOR", "INTERPAL", ""},
      {"NAVORA", "DIRNAVORA", "c:\\verbia\\som\\navora\\"},
      {"VIDEO", "LENTO", "NAO"},
      {"VIDEO", "CORFUNDO", "0"},
      {"VIDEO", "CORLETRA", "7"},
  };
  for (const Key& k : keys) {
    char value[80];
    // The default "<absent>" tells a missing key from one that is present with an empty value,
    // such as LEVIORA.
    GetPrivateProfileString(k.section, k.key, "<absent>", value, sizeof value, "VERBIA.INI");
    EXPECT_STREQ(value, k.value) << k.section << "/" << k.key;
  }

  // Every line is a comment, a section, a key or blank, and ends in CR LF.
  std::string text = readHostFile(std::string(prefix) + "/drive_c/windows/VERBIA.INI");
  EXPECT_EQ(text, defaultSettingsText());
  std::istringstream lines(text);
  std::string line;
  int keyLines = 0;
  // getline removes only the LF, so a blank line arrives as a lone CR. A completely empty string
  // would mean an LF without its CR.
  while (std::getline(lines, line)) {
    ASSERT_FALSE(line.empty());
    ASSERT_EQ(line.back(), '\r') << line;
    line.pop_back();
    if (line.empty() || line[0] == ';' || line[0] == '[') continue;
    EXPECT_NE(line.find('='), std::string::npos) << line;
    ++keyLines;
  }
  EXPECT_EQ(keyLines, 11);
}

TEST(DataFolder, MirrorsTheStagedTreeAndKeepsTheUsersFiles) {
  std::string top = makeTempFolder();
  std::string stage = top + "/stage", prefix = top + "/prefix";
  // Neither stage nor prefix exists yet; writeHostFile makes the parent folders on the way.
  EXPECT_TRUE(writeHostFile(stage + "/verbia/som/letras/_65.wav", "letter A"));
  EXPECT_TRUE(writeHostFile(stage + "/verbia/som/navora/NVGERA.wav", "prompt"));
  EXPECT_TRUE(writeHostFile(stage + "/windows/VERBIA.INI", "[VIDEO]\r\nCORLETRA=1\r\n"));
  EXPECT_TRUE(writeHostFile(prefix + "/drive_c/windows/VERBIA.INI", "mine"));
  EXPECT_TRUE(writeHostFile(prefix + "/drive_c/notes.txt", "user's own"));

  InstallReport first = installDataFolder(prefix.c_str(), stage.c_str());
  ASSERT_TRUE(first.ok) << first.message;
  // Three files are staged but two are counted: the staged VERBIA.INI neither replaces the user's
  // nor adds to the count.
  EXPECT_EQ(first.filesCopied, 2);
  EXPECT_FALSE(first.settingsWritten);
  EXPECT_EQ(readHostFile(prefix + "/drive_c/verbia/som/letras/_65.wav"), "letter A");
  EXPECT_EQ(readHostFile(prefix + "/drive_c/verbia/som/navora/NVGERA.wav"), "prompt");
  EXPECT_EQ(readHostFile(prefix + "/drive_c/windows/VERBIA.INI"), "mine");
  EXPECT_EQ(readHostFile(prefix + "/drive_c/notes.txt"), "user's own");

  // Unchanged: nothing is copied again.
  EXPECT_EQ(installDataFolder(prefix.c_str(), stage.c_str()).filesCopied, 0);

  // A file changed in size, one touched with the same size, and a new one are copied; no temporary
  // file is left beside them.
  EXPECT_TRUE(writeHostFile(stage + "/verbia/som/letras/_65.wav", "letter A, longer"));
  // Same six bytes in length as "prompt", so the size cannot reveal the change and only the time
  // can. The time set next is long past, so the copy must be triggered by a different time, not
  // just by a newer one.
  EXPECT_TRUE(writeHostFile(stage + "/verbia/som/navora/NVGERA.wav", "PROMPT"));
  setModified(stage + "/verbia/som/navora/NVGERA.wav", 1000000000);
  EXPECT_TRUE(writeHostFile(stage + "/verbia/som/difones/regras.rgr", "rules"));
  InstallReport again = installDataFolder(prefix.c_str(), stage.c_str());
  ASSERT_TRUE(again.ok) << again.message;
  EXPECT_EQ(again.filesCopied, 3);
  EXPECT_EQ(readHostFile(prefix + "/drive_c/verbia/som/letras/_65.wav"), "letter A, longer");
  EXPECT_EQ(readHostFile(prefix + "/drive_c/verbia/som/navora/NVGERA.wav"), "PROMPT");
  EXPECT_EQ(readHostFile(prefix + "/drive_c/verbia/som/difones/regras.rgr"), "rules");
  // grep -q . succeeds as soon as find prints one line, so a nonzero status means that no
  // temporary name was found.
  std::string leftovers = "find '" + prefix + "' -name '*verbia-tmp*' | grep -q .";
  EXPECT_NE(system(leftovers.c_str()), 0);

  std::string cleanup = "rm -rf '" + top + "'";
  ASSERT_EQ(system(cleanup.c_str()), 0);
}

// Someone who can write in the data folder plants links where a copy's temporary file once went
// (TARGET.verbia-tmp-PID): the files they point to stay as they were. Links the user made to folders
// (drive_c moved to another disk, a recordings folder elsewhere) are followed as before.
TEST(DataFolder, PlantedLinksAreNeverWrittenThroughAndFolderLinksStillWork) {
  std::string top = makeTempFolder();
  std::string stage = top + "/stage", prefix = top + "/prefix", disk = top + "/otherdisk";
  EXPECT_TRUE(writeHostFile(stage + "/verbia/som/letras/_65.wav", "letter A"));
  EXPECT_TRUE(writeHostFile(top + "/victim", "precious"));
  // The .keep files serve only to bring their folders into being.
  EXPECT_TRUE(writeHostFile(disk + "/drive_c/windows/.keep", ""));
  EXPECT_TRUE(writeHostFile(top + "/letters/.keep", ""));
  ASSERT_EQ(mkdir(prefix.c_str(), 0777), 0);
  ASSERT_EQ(symlink((disk + "/drive_c").c_str(), (prefix + "/drive_c").c_str()), 0);
  ASSERT_EQ(mkdir((disk + "/drive_c/verbia").c_str(), 0777), 0);
  ASSERT_EQ(mkdir((disk + "/drive_c/verbia/som").c_str(), 0777), 0);
  // With both links in place, prefix/drive_c/verbia/som/letras/_65.wav really lies at
  // letters/_65.wav, two links away from the prefix.
  ASSERT_EQ(symlink((top + "/letters").c_str(), (disk + "/drive_c/verbia/som/letras").c_str()), 0);
  // installDataFolder runs in this same process, so this is the number a temporary name built from
  // the process id would carry.
  std::string pid = std::to_string(getpid());
  // One target is written from the default settings and the other is copied from the stage, so
  // both ways of writing a file meet a planted link.
  for (const char* target : {"/drive_c/windows/VERBIA.INI", "/drive_c/verbia/som/letras/_65.wav"}) {
    std::string planted = prefix + target + ".verbia-tmp-" + pid;
    ASSERT_EQ(symlink((top + "/victim").c_str(), planted.c_str()), 0) << planted;
  }

  InstallReport report = installDataFolder(prefix.c_str(), stage.c_str());
  ASSERT_TRUE(report.ok) << report.message;
  EXPECT_EQ(readHostFile(top + "/victim"), "precious");
  EXPECT_EQ(readHostFile(disk + "/drive_c/windows/VERBIA.INI"), defaultSettingsText());
  EXPECT_EQ(readHostFile(top + "/letters/_65.wav"), "letter A");
  struct stat info;
  // lstat describes the link itself. stat would follow it and report a folder, hiding whether the
  // install had replaced the link with a real one.
  ASSERT_EQ(lstat((prefix + "/drive_c").c_str(), &info), 0);
  EXPECT_TRUE(S_ISLNK(info.st_mode));
  ASSERT_EQ(lstat((disk + "/drive_c/verbia/som/letras").c_str(), &info), 0);
  EXPECT_TRUE(S_ISLNK(info.st_mode));

  std::string cleanup = "rm -rf '" + top + "'";
  ASSERT_EQ(system(cleanup.c_str()), 0);
}

// The prefix lies below a plain file, so making it fails whatever the user's rights are; a folder
// closed by its permissions would not stop root. The message must contain the path that failed.
TEST(DataFolder, FolderThatCannotBeMadeIsReported) {
  std::string top = makeTempFolder();
  EXPECT_TRUE(writeHostFile(top + "/plainfile", "x"));
  std::string prefix = top + "/plainfile/prefix";
  InstallReport report = installDataFolder(prefix.c_str(), nullptr);
  EXPECT_FALSE(report.ok);
  EXPECT_NE(std::string(report.message).find(prefix), std::string::npos) << report.message;
  std::string cleanup = "rm -rf '" + top + "'";
  ASSERT_EQ(system(cleanup.c_str()), 0);
}

}  // namespace
