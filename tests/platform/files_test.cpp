// Files and drives: C: and Z:, relative names, lookup without regard to case, code page 850 names,
// no escape above C:'s root, a working folder without a path, files that must not be waited on.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cctype>
#include <csignal>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "platform/platform.h"
#include "tests/support/support.h"

namespace {

class Files : public testing::Test {
 protected:
  void SetUp() override { resetPlatformAndSim(); }
  std::string readDos(const char* path) {
    HFILE f = _lopen(path, OF_READ);
    if (f == HFILE_ERROR) return "<none>";
    char buffer[256];
    UINT n = _lread(f, buffer, sizeof buffer);
    EXPECT_EQ(_lclose(f), 0);
    return std::string(buffer, n);
  }
  bool createDos(const char* path, const std::string& text) {
    HFILE f = _lcreat(path, 0);
    if (f == HFILE_ERROR) return false;
    bool ok = _lwrite(f, text.data(), static_cast<UINT>(text.size())) == text.size();
    return _lclose(f) == 0 && ok;
  }
};

TEST_F(Files, NamesAreFoundWithoutRegardToCaseOnBothDrives) {
  ASSERT_TRUE(writeDriveCFile("Verbia/Som/Letras/_97.wav", "a"));
  EXPECT_EQ(readDos("C:\\VERBIA\\SOM\\LETRAS\\_97.WAV"), "a");
  EXPECT_EQ(readDos("c:\\verbia\\som\\letras\\_97.wav"), "a");
  EXPECT_EQ(readDos("c:/verbia/som/./letras/../letras/_97.wav"), "a");
  std::string host = testDriveCPath("Verbia/Som/Letras/_97.wav");
  EXPECT_EQ(readDos(host.c_str()), "a");  // a host path is Z: plus that path
  std::string onZ = "Z:" + host;
  for (char& c : onZ) {
    if (c == '/') c = '\\';
  }
  EXPECT_EQ(readDos(onZ.c_str()), "a");
  EXPECT_EQ(readDos("D:\\VERBIA\\SOM\\LETRAS\\_97.WAV"), "<none>");  // no other drives
  EXPECT_EQ(readDos("C:\\VERBIA\\NOSUCH\\_97.WAV"), "<none>");
  EXPECT_EQ(readDos("C:\\VERBIA"), "<none>");  // a folder is no file
}

TEST_F(Files, TheCurrentDriveAndDirectoryStartAtTheProgramsFolder) {
  EXPECT_EQ(dosGetDrive(), 25);  // Z:
  char dir[512];
  ASSERT_EQ(dosGetCurrentDir(0, dir, sizeof dir), 0);
  char here[512];
  ASSERT_NE(getcwd(here, sizeof here), nullptr);
  std::string expected = here;
  for (char& c : expected) {
    if (c == '/') c = '\\';
  }
  EXPECT_EQ(std::string(dir), expected);

  ASSERT_TRUE(writeDriveCFile("dados/texto.txt", "t"));
  EXPECT_EQ(dosSetDrive(3), 15);  // D: does not exist
  ASSERT_EQ(dosChangeDir("C:\\DADOS"), 0);
  EXPECT_EQ(dosGetDrive(), 25);  // changing C:'s directory leaves the current drive
  ASSERT_EQ(dosSetDrive(2), 0);
  ASSERT_EQ(dosGetCurrentDir(0, dir, sizeof dir), 0);
  EXPECT_STREQ(dir, "\\dados");
  EXPECT_EQ(readDos("TEXTO.TXT"), "t");  // relative to C:\dados
  EXPECT_EQ(readDos("\\dados\\texto.txt"), "t");
  EXPECT_NE(dosChangeDir("C:\\NOSUCH"), 0);
  EXPECT_NE(dosChangeDir("C:\\DADOS\\TEXTO.TXT"), 0);
}

TEST_F(Files, CreatingStaysInsideTheDriveAndNamesBecomeUtf8) {
  EXPECT_EQ(_lcreat("C:\\..\\escaped.txt", 0), HFILE_ERROR);
  EXPECT_EQ(_lcreat("C:\\a\\..\\..\\escaped.txt", 0), HFILE_ERROR);
  EXPECT_EQ(dosChangeDir("C:\\.."), 3);
  struct stat st;
  EXPECT_NE(stat((testDriveC() + "/../escaped.txt").c_str(), &st), 0);
  // "ação.txt" in code page 850: a 0x87, a 0xC6, o 0xA2 ... as the file layer gets it.
  ASSERT_TRUE(createDos("C:\\a\x87\xc6o.txt", "x"));
  EXPECT_EQ(readHostFile(testDriveCPath("ação.txt")), "x");
  EXPECT_EQ(readDos("C:\\A\x80\xc7O.TXT"), "x");  // ÇÃ, the capitals, find it too
  EXPECT_EQ(_lcreat("C:\\a*b.txt", 0), HFILE_ERROR);
  EXPECT_EQ(_lcreat("C:\\nosuch\\x.txt", 0), HFILE_ERROR);  // folders are not made
}

TEST_F(Files, ReadWriteSeekAndSize) {
  ASSERT_TRUE(createDos("C:\\data.bin", "0123456789"));
  HFILE f = _lopen("C:\\DATA.BIN", OF_READWRITE);
  ASSERT_NE(f, HFILE_ERROR);
  EXPECT_EQ(_llseek(f, 0, 2), 10);
  EXPECT_EQ(_llseek(f, 4, 0), 4);
  char two[2];
  EXPECT_EQ(_lread(f, two, 2), 2u);
  EXPECT_EQ(std::string(two, 2), "45");
  EXPECT_EQ(_llseek(f, -100, 1), -1);
  EXPECT_EQ(_lwrite(f, "ab", 2), 2u);
  EXPECT_EQ(_lclose(f), 0);
  EXPECT_EQ(_lclose(f), HFILE_ERROR);
  EXPECT_EQ(_lread(f, two, 2), static_cast<UINT>(HFILE_ERROR));
  EXPECT_EQ(readHostFile(testDriveCPath("data.bin")), "012345ab89");
  ASSERT_TRUE(createDos("C:\\data.bin", ""));  // creating empties
  EXPECT_EQ(readHostFile(testDriveCPath("data.bin")), "");
}

// A name to read is found in any case; a name to create is the file of exactly that name, so that
// "Notas.html" never replaces "notas.html" on a host where case matters. Its folders are still found
// in any case.
TEST_F(Files, ANameToCreateIsTheFileOfExactlyThatName) {
  ASSERT_TRUE(writeDriveCFile("Pasta/notas.html", "old"));
  EXPECT_EQ(readDos("C:\\PASTA\\NOTAS.HTML"), "old");
  ASSERT_TRUE(createDos("C:\\pasta\\Notas.html", "new"));
  EXPECT_EQ(readHostFile(testDriveCPath("Pasta/notas.html")), "old");
  EXPECT_EQ(readHostFile(testDriveCPath("Pasta/Notas.html")), "new");
  EXPECT_EQ(readDos("C:\\Pasta\\notas.html"), "old");
}

// What creating a name would do, found out before anything is emptied: the generator asks it at the
// first question and creates the file only after the last one.
TEST_F(Files, PrepareCreateTellsWhatCreatingWouldDoAndEmptiesNothing) {
  ASSERT_TRUE(writeDriveCFile("velho.html", "old"));
  ASSERT_TRUE(writeDriveCFile("pasta/x", ""));
  ASSERT_EQ(symlink(testDriveCPath("velho.html").c_str(), testDriveCPath("elo.html").c_str()), 0);
  ASSERT_EQ(mkfifo(testDriveCPath("fila").c_str(), 0600), 0);
  const std::string linkOnZ = testDriveC() + "/elo.html";  // the same link, named from Z:
  struct Case {
    std::string name;
    int outcome;
  } cases[] = {
      {"C:\\velho.html", createReplaces}, {"C:\\VELHO.HTML", createMakes},  // another name: velho.html is not it
      {"C:\\novo.html", createMakes},     {"C:\\nada\\novo.html", createFails}, {"C:\\pasta", createFails},
      {"C:\\elo.html", createFails},  // a link in the last place on C: could lead out of the drive
      {linkOnZ, createReplaces},      // on Z: the user's links are the user's
      {"C:\\fila", createFails},      // a FIFO: refused without waiting for a reader
      {"/dev/null", createWritesDevice},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HFILE file = 12345;
    EXPECT_EQ(platformPrepareCreate(c.name.c_str(), &file), c.outcome);
    EXPECT_EQ(file != HFILE_ERROR, c.outcome == createReplaces || c.outcome == createWritesDevice);
    if (file != HFILE_ERROR) {
      EXPECT_EQ(_lwrite(file, "", 0), 0u);  // open for writing
      EXPECT_EQ(_lclose(file), 0);
    }
  }
  EXPECT_EQ(readHostFile(testDriveCPath("velho.html")), "old");
  struct stat st;
  EXPECT_NE(lstat(testDriveCPath("novo.html").c_str(), &st), 0) << "only tried, not left behind";
  EXPECT_NE(lstat(testDriveCPath("VELHO.HTML").c_str(), &st), 0);
}

// The process's working folder is changed for a test and given back, and the platform's files start
// afresh from it either way.
struct WorkingFolder {
  int back = open(".", O_PATH | O_DIRECTORY | O_CLOEXEC);
  ~WorkingFolder() {
    EXPECT_EQ(fchdir(back), 0);
    close(back);
    resetPlatformAndSim();
  }
};

// A working folder whose path cannot be had, removed or deeper than a path can be, is still the one
// relative names go to: they never fall to the root. A folder made again under a removed one's name is
// another folder.
TEST_F(Files, RelativeNamesStayInAWorkingFolderWithoutAPath) {
  char pattern[] = "/tmp/verbia-files-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string top = pattern;
  struct RemovedAtEnd {
    std::string path;
    ~RemovedAtEnd() { EXPECT_EQ(std::system(("rm -rf '" + path + "'").c_str()), 0); }
  } removed{top};
  const std::string name = "verbia-files-" + std::to_string(getpid()) + ".html";  // must never be in /
  enum class Folder { removedBeforeStart, removedWhileRunning, deep };
  for (Folder folder : {Folder::removedBeforeStart, Folder::removedWhileRunning, Folder::deep}) {
    SCOPED_TRACE(static_cast<int>(folder));
    WorkingFolder guard;
    ASSERT_EQ(chdir(top.c_str()), 0);
    if (folder == Folder::deep) {
      const std::string step(200, 'd');  // 25 of them: over 4096 bytes of path
      for (int i = 0; i < 25; ++i) {
        ASSERT_EQ(mkdir(step.c_str(), 0777), 0);
        ASSERT_EQ(chdir(step.c_str()), 0);
      }
    } else {
      ASSERT_EQ(mkdir("gone", 0777), 0);
      ASSERT_EQ(chdir("gone"), 0);
      resetPlatformAndSim();
      if (folder == Folder::removedWhileRunning) {
        EXPECT_EQ(dosGetDrive(), 25);  // started here
      }
      ASSERT_EQ(rmdir("../gone"), 0);
      if (folder == Folder::removedWhileRunning) {
        ASSERT_EQ(mkdir("../gone", 0777), 0);
      }
    }
    if (folder != Folder::removedWhileRunning) resetPlatformAndSim();
    bool usable = folder == Folder::deep;

    char dir[512];
    EXPECT_EQ(dosGetCurrentDir(0, dir, sizeof dir) == 0, folder == Folder::removedWhileRunning);
    EXPECT_EQ(readDos("etc\\passwd"), "<none>");
    HFILE file = HFILE_ERROR;
    EXPECT_EQ(platformPrepareCreate(name.c_str(), &file), usable ? createMakes : createFails);
    EXPECT_EQ(createDos(name.c_str(), "x"), usable);
    if (usable) {
      EXPECT_EQ(readHostFile(name), "x");  // in the deep folder itself
      std::string upper = name;
      for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      EXPECT_EQ(readDos(upper.c_str()), "x");  // the lookup without regard to case reads that folder too
      // A recording read there is traced by its name on the drive, the folder having none; made, it is not.
      ASSERT_TRUE(createDos("voz.wav", "RIFF"));
      EXPECT_FALSE(traceHas("sound-file")) << traceText();
      EXPECT_EQ(readDos("VOZ.WAV"), "RIFF");
      EXPECT_TRUE(traceHas("sound-file Z:VOZ.WAV")) << traceText();
    }
    struct stat st;
    EXPECT_NE(lstat(("/" + name).c_str(), &st), 0);
    EXPECT_NE(lstat((top + "/gone/" + name).c_str(), &st), 0);
    unlink(("/" + name).c_str());
  }
}

volatile sig_atomic_t alarmRang = 0;
void onAlarm(int) { alarmRang = 1; }

// Runs call under a two-second alarm that interrupts a wait (no SA_RESTART); false when it had to.
template <typename Call>
bool finishesAtOnce(Call call) {
  struct sigaction action = {}, old = {};
  action.sa_handler = onAlarm;
  sigaction(SIGALRM, &action, &old);
  alarmRang = 0;
  alarm(2);
  call();
  alarm(0);
  sigaction(SIGALRM, &old, nullptr);
  return alarmRang == 0;
}

// Opening a FIFO waits for its other end: one where a file is read (a text, VERBIA.INI, a recording)
// or written is refused at once, as a file that is not there. Devices are no files to read; a
// character device takes the output (/dev/full, which fails the write, is the dialogue's test).
TEST_F(Files, AFifoIsRefusedWithoutWaiting) {
  ASSERT_TRUE(writeDriveCFile("WINDOWS/outro.ini", ""));
  ASSERT_EQ(mkfifo(testDriveCPath("espera").c_str(), 0600), 0);
  ASSERT_EQ(mkfifo(testDriveCPath("WINDOWS/VERBIA.INI").c_str(), 0600), 0);
  EXPECT_TRUE(finishesAtOnce([] { EXPECT_EQ(_lopen("C:\\espera", OF_READ), HFILE_ERROR); }));
  EXPECT_TRUE(finishesAtOnce([] { EXPECT_EQ(_lopen("C:\\espera", OF_WRITE), HFILE_ERROR); }));
  EXPECT_TRUE(finishesAtOnce([] {
    char value[16];
    GetPrivateProfileString("VIDEO", "CORFUNDO", "0", value, sizeof value, "VERBIA.INI");
    EXPECT_STREQ(value, "0");
  }));
  EXPECT_TRUE(finishesAtOnce([] { EXPECT_EQ(_lcreat("C:\\espera", 0), HFILE_ERROR); }));
  EXPECT_EQ(_lopen("/dev/null", OF_READ), HFILE_ERROR);
  HFILE null = _lcreat("/dev/null", 0);
  EXPECT_EQ(_lwrite(null, "x", 1), 1u);
  EXPECT_EQ(_lclose(null), 0);
}

TEST_F(Files, HostPathsBecomeDosPathsThatOpenTheSameFile) {
  ASSERT_TRUE(writeDriveCFile("Música/sé.txt", "m"));
  char dos[512];
  ASSERT_TRUE(platformDosPathFromHost(testDriveCPath("Música/sé.txt").c_str(), dos, sizeof dos));
  EXPECT_STREQ(dos, "C:\\M\xa3sica\\s\x82.txt");
  EXPECT_EQ(readDos(dos), "m");
  ASSERT_TRUE(platformDosPathFromHost("/usr/share", dos, sizeof dos));
  EXPECT_STREQ(dos, "Z:\\usr\\share");
  EXPECT_FALSE(platformDosPathFromHost("/usr/share", dos, 6));
  // A name 850 cannot show gets '?', which still finds it.
  ASSERT_TRUE(writeDriveCFile("名前.txt", "j"));
  ASSERT_TRUE(platformDosPathFromHost(testDriveCPath("名前.txt").c_str(), dos, sizeof dos));
  EXPECT_STREQ(dos, "C:\\??.txt");
  EXPECT_EQ(readDos(dos), "j");
  char module[512];
  EXPECT_GT(GetModuleFileName(platformInstance(), module, sizeof module), 3);
  EXPECT_EQ(std::string(module).rfind("Z:\\", 0), 0u);
}

TEST_F(Files, WavFilesOpenedForReadingAreTracedAsSound) {
  ASSERT_TRUE(writeDriveCFile("verbia/som/navora/NVQLNOME.Wav", "RIFF"));
  ASSERT_NE(_lopen("c:\\verbia\\som\\navora\\nvqlnome.wav", OF_READ), HFILE_ERROR);
  EXPECT_TRUE(traceHas("sound-file C:\\VERBIA\\SOM\\NAVORA\\NVQLNOME.WAV")) << traceText();
  ASSERT_TRUE(writeDriveCFile("nota.txt", ""));
  _lopen("C:\\NOTA.TXT", OF_READ);
  EXPECT_FALSE(traceHas("sound-file C:\\NOTA.TXT"));
}

}  // namespace
