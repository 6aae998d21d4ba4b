/*
 * Prepares the user's data folder at program start and brings it up to date from a staged tree.
 * The program-start entry point works out the two folder paths, then makes the target folders,
 * publishes the settings file if it is absent, and only then mirrors the stage recursively. New
 * files are first written under a temporary name in the destination folder and then linked or
 * renamed into place. The current source, target and temporary paths live in one static structure
 * that the steps extend and cut back, so two installs must not run at once in one process. The
 * first failure stops the work and its text travels back in the report; files already published
 * stay.
 */
#include "install/install.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <pwd.h>
#include <stdarg.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

constexpr int copyBufferBytes = 64 * 1024;
constexpr int mirrorDepthLimit = 32;  // folders deep; a staged tree is four deep

// Scratch space shared by the steps below. The recursion keeps a single source path and a single
// target path here instead of two 4096-byte arrays per level, and there is one tempPath, so a
// temporary file must be published or unlinked before the next is opened.
static struct {
  char sourcePath[installPathBytes];
  char targetPath[installPathBytes];
  char tempPath[installPathBytes];
  unsigned char copyBuffer[copyBufferBytes];
} installState;

// Formats the reason and clears ok in one step. A message longer than the report's buffer is cut,
// still with its NUL.
static void failWith(InstallReport& report, const char* format, ...) {
  va_list args;
  va_start(args, format);
  vsnprintf(report.message, sizeof report.message, format, args);
  va_end(args);
  report.ok = false;
}

// Appends "/name" to path in place; false (path unchanged) when it would not fit.
static bool pushComponent(char* path, const char* name) {
  size_t used = strlen(path);
  size_t extra = strlen(name) + 1;
  // extra already counts one byte beyond the name, and the further 1 makes room for both slash and
  // NUL. "/srv/data" (9) with ".verbia" (7) needs 9 + 8 + 1 = 18 bytes.
  if (used + extra + 1 > static_cast<size_t>(installPathBytes)) return false;
  path[used] = '/';
  memcpy(path + used + 1, name, extra);
  return true;
}

// Undoes pushComponent; length must be the strlen taken before the push.
static void popTo(char* path, size_t length) { path[length] = 0; }

static bool copyPath(char out[installPathBytes], const char* path) {
  size_t n = strlen(path);
  if (n + 1 > static_cast<size_t>(installPathBytes)) return false;
  memcpy(out, path, n + 1);
  return true;
}

bool dataFolderPath(char out[installPathBytes]) {
  const char* prefix = getenv("VERBIA_PREFIX");
  // A prefix that is too long fails here and does not fall back to HOME;
  // prepareDataFolderForProgram relies on this when it names the variable at fault.
  if (prefix != nullptr && prefix[0] != 0) return copyPath(out, prefix);
  const char* home = getenv("HOME");
  if (home == nullptr || home[0] == 0) {
    const passwd* entry = getpwuid(getuid());
    home = entry != nullptr ? entry->pw_dir : nullptr;
  }
  if (home == nullptr || home[0] == 0) return false;
  if (!copyPath(out, home)) return false;
  return pushComponent(out, ".verbia");
}

static bool isDirectory(const char* path) {
  struct stat info;
  return stat(path, &info) == 0 && S_ISDIR(info.st_mode);
}

bool stagedDriveCPath(char out[installPathBytes]) {
  char self[installPathBytes];
  // readlink writes no NUL, so one byte is held back for the one added below.
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n > 0) {
    self[n] = 0;
    char* slash = strrchr(self, '/');
    if (slash != nullptr) {
      *slash = 0;
      // The ".." is left for the system to resolve: a program in /usr/bin looks in
      // /usr/bin/../share/verbia/drive_c. If that is no folder, out is simply overwritten by the
      // next candidate.
      if (copyPath(out, self) && pushComponent(out, "../share/verbia/drive_c") && isDirectory(out)) return true;
    }
  }
#ifdef VERBIA_STAGE_DIR
  if (copyPath(out, VERBIA_STAGE_DIR) && isDirectory(out)) return true;
#endif
  return false;
}

// mkdir that accepts an existing folder; makes missing parents too.
static bool makeFolder(char* path) {
  if (isDirectory(path)) return true;
  // Cuts the path at each slash in turn, so /a/b/c makes /a, then /a/b, and the last mkdir makes
  // the whole. Starting at path + 1 keeps a leading slash from yielding an empty name. The slash
  // is put back even on failure, so callers can print the full path.
  for (char* p = path + 1; *p != 0; ++p) {
    if (*p != '/') continue;
    *p = 0;
    bool made = mkdir(path, 0777) == 0 || errno == EEXIST;
    *p = '/';
    if (!made) return false;
  }
  if (mkdir(path, 0777) != 0 && errno != EEXIST) return false;
  // EEXIST is also what mkdir reports when a plain file has the name, so the result is checked
  // once more.
  return isDirectory(path);
}

static bool writeAll(int fd, const void* bytes, size_t count) {
  const unsigned char* p = static_cast<const unsigned char*>(bytes);
  while (count > 0) {
    // write may accept only part of the bytes, so the loop moves on by what was taken; an
    // interrupted call is repeated with nothing lost.
    ssize_t put = write(fd, p, count);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    p += put;
    count -= static_cast<size_t>(put);
  }
  return true;
}

// A new temporary sibling of target (same folder, so the rename that publishes it is atomic), opened
// for writing; -1 with errno set when none can be made. The name has a random part and the file is
// made new: whatever already sits at a name tried, a link planted there among them, is never opened
// or followed, only passed over.
static int openTemp(const char* target) {
  constexpr int attempts = 16;
  for (int i = 0; i < attempts; ++i) {
    uint32_t random = 0;
    if (getrandom(&random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) {
      // Without random bytes, the process number tells processes apart and i makes each attempt
      // try another name.
      random = static_cast<uint32_t>(getpid()) * 2654435761u + static_cast<uint32_t>(i);
    }
    int n = snprintf(installState.tempPath, sizeof installState.tempPath, "%s.verbia-tmp-%08x", target,
                     static_cast<unsigned>(random));
    if (n <= 0 || n >= static_cast<int>(sizeof installState.tempPath)) {
      // snprintf does not report a cut name through errno, and callers print errno.
      errno = ENAMETOOLONG;
      return -1;
    }
    int fd = open(installState.tempPath, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    // Only a name already taken is worth another try; other errors, such as a missing permission,
    // would recur. After the last attempt errno is still EEXIST.
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// Writes text to a new temporary sibling of target; false with the reason in report.
static bool writeTemp(const char* target, const char* text, InstallReport& report) {
  int fd = openTemp(target);
  if (fd < 0) {
    failWith(report, "cannot write a temporary file beside %s: %s", target, strerror(errno));
    return false;
  }
  bool written = writeAll(fd, text, strlen(text));
  // Kept before close and unlink, which may change errno.
  int problem = errno;
  // Some file systems report a failed write only at close, so its result counts too. On success
  // the file stays at tempPath for the caller to publish.
  if (close(fd) != 0 && written) {
    written = false;
    problem = errno;
  }
  if (!written) {
    unlink(installState.tempPath);
    failWith(report, "cannot write %s: %s", installState.tempPath, strerror(problem));
  }
  return written;
}

// Writes VERBIA.INI only when there is none. Publishing by link fails if a file appeared meanwhile,
// so the user's settings are never replaced; rename serves file systems without hard links.
static bool writeSettingsOnce(const char* target, InstallReport& report) {
  struct stat info;
  // lstat does not follow links, so even a dangling link at this name counts as the user's file
  // and is left alone.
  if (lstat(target, &info) == 0) return true;
  if (!writeTemp(target, defaultSettingsText(), report)) return false;
  if (link(installState.tempPath, target) == 0) {
    // Both names now refer to the same file; removing the temporary one leaves target in place.
    unlink(installState.tempPath);
    report.settingsWritten = true;
    return true;
  }
  int problem = errno;
  if (problem == EEXIST) {
    unlink(installState.tempPath);
    return true;
  }
  // rename would replace an existing target, hence the fresh look just before it. After success
  // the temporary name no longer exists and needs no unlink.
  if (lstat(target, &info) != 0 && rename(installState.tempPath, target) == 0) {
    report.settingsWritten = true;
    return true;
  }
  problem = errno;
  unlink(installState.tempPath);
  // A file that has turned up by now serves as well as one written here, so this is no failure.
  if (lstat(target, &info) == 0) return true;
  failWith(report, "cannot write %s: %s", target, strerror(problem));
  return false;
}

// Compares only size and modification time, to the nanosecond, never contents. A target edited by
// the user normally has another time and is therefore replaced by the staged file.
static bool sameFile(const struct stat& source, const char* target) {
  struct stat info;
  if (stat(target, &info) != 0 || !S_ISREG(info.st_mode)) return false;
  return info.st_size == source.st_size && info.st_mtim.tv_sec == source.st_mtim.tv_sec &&
         info.st_mtim.tv_nsec == source.st_mtim.tv_nsec;
}

// Copies source to target through a temporary file, with the source's modification time, so that the
// next start sees the pair as unchanged and a reader never sees half a file.
static bool copyFile(const char* source, const struct stat& sourceInfo, const char* target, InstallReport& report) {
  int in = open(source, O_RDONLY | O_CLOEXEC);
  if (in < 0) {
    failWith(report, "cannot read %s: %s", source, strerror(errno));
    return false;
  }
  int out = openTemp(target);
  if (out < 0) {
    int e = errno;
    close(in);
    failWith(report, "cannot write a temporary file beside %s: %s", target, strerror(e));
    return false;
  }
  bool ok = true;
  int problem = 0;
  for (;;) {
    ssize_t got = read(in, installState.copyBuffer, sizeof installState.copyBuffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      ok = false;
      problem = errno;
      break;
    }
    if (got == 0) break;
    if (!writeAll(out, installState.copyBuffer, static_cast<size_t>(got))) {
      ok = false;
      problem = errno;
      break;
    }
  }
  close(in);
  if (ok) {
    // Set after the last write, since writing would move the modification time again, and before
    // the rename, so that the published file already carries it. Without it sameFile would fail
    // and each start would copy the file anew.
    const struct timespec times[2] = {sourceInfo.st_atim, sourceInfo.st_mtim};
    if (futimens(out, times) != 0) {
      ok = false;
      problem = errno;
    }
  }
  if (close(out) != 0 && ok) {
    ok = false;
    problem = errno;
  }
  if (ok && rename(installState.tempPath, target) != 0) {
    ok = false;
    problem = errno;
  }
  if (!ok) {
    unlink(installState.tempPath);
    failWith(report, "cannot copy %s to %s: %s", source, target, strerror(problem));
  }
  return ok;
}

// True for the one file the mirror never writes: windows/VERBIA.INI of drive C:, in any letter case.
static bool isSettingsFile(int depth, const char* folderName, const char* name) {
  // The root is depth 0, so depth 1 with folderName "windows" means directly inside the top-level
  // windows folder; a VERBIA.INI deeper down is mirrored like other files.
  return depth == 1 && strcasecmp(folderName, "windows") == 0 && strcasecmp(name, "VERBIA.INI") == 0;
}

// Mirrors the folder at installState.sourcePath into installState.targetPath. Each level appends
// an entry's name to both paths, handles it, and cuts both back, so a nested call returns with the
// paths its caller had. Target entries that the stage lacks are not deleted.
static bool mirrorFolder(int depth, const char* folderName, InstallReport& report) {
  // Links are followed by the stat below, so a link back to a parent folder would recurse without
  // end; this bound turns it into an error.
  if (depth > mirrorDepthLimit) {
    failWith(report, "staged data nested too deep at %s", installState.sourcePath);
    return false;
  }
  if (!makeFolder(installState.targetPath)) {
    failWith(report, "cannot make the folder %s: %s", installState.targetPath, strerror(errno));
    return false;
  }
  DIR* folder = opendir(installState.sourcePath);
  if (folder == nullptr) {
    failWith(report, "cannot read the folder %s: %s", installState.sourcePath, strerror(errno));
    return false;
  }
  bool ok = true;
  size_t sourceLength = strlen(installState.sourcePath);
  size_t targetLength = strlen(installState.targetPath);
  while (ok) {
    // readdir returns null both at the end and on an error; only errno, cleared beforehand, tells
    // them apart.
    errno = 0;
    dirent* entry = readdir(folder);
    if (entry == nullptr) {
      if (errno != 0) {
        failWith(report, "cannot read the folder %s: %s", installState.sourcePath, strerror(errno));
        ok = false;
      }
      break;
    }
    const char* name = entry->d_name;
    if (strcmp(name, ".") == 0 || strcmp(name, "..") == 0) continue;
    if (strstr(name, ".verbia-tmp-") != nullptr) continue;
    if (isSettingsFile(depth, folderName, name)) continue;
    if (!pushComponent(installState.sourcePath, name) || !pushComponent(installState.targetPath, name)) {
      failWith(report, "path too long under %s", installState.sourcePath);
      ok = false;
      break;
    }
    struct stat info;
    if (stat(installState.sourcePath, &info) != 0) {
      failWith(report, "cannot read %s: %s", installState.sourcePath, strerror(errno));
      ok = false;
    } else if (S_ISDIR(info.st_mode)) {
      ok = mirrorFolder(depth + 1, name, report);
    } else if (S_ISREG(info.st_mode)) {
      if (!sameFile(info, installState.targetPath)) {
        ok = copyFile(installState.sourcePath, info, installState.targetPath, report);
        if (ok) ++report.filesCopied;
      }
    }
    popTo(installState.sourcePath, sourceLength);
    popTo(installState.targetPath, targetLength);
  }
  closedir(folder);
  return ok;
}

InstallReport installDataFolder(const char* prefix, const char* stage) {
  InstallReport report;
  char* target = installState.targetPath;
  if (prefix == nullptr || prefix[0] == 0) {
    failWith(report, "no data folder named");
    return report;
  }
  if (!copyPath(target, prefix) || !pushComponent(target, "drive_c")) {
    failWith(report, "the folder's name is too long (%zu bytes)", strlen(prefix));
    return report;
  }
  // Remembers where "drive_c" ends, so the same buffer can go down to windows/VERBIA.INI and come
  // back for the mirror.
  size_t driveLength = strlen(target);
  if (!pushComponent(target, "windows")) {
    failWith(report, "the folder's name is too long (%zu bytes)", strlen(prefix));
    return report;
  }
  if (!makeFolder(target)) {
    failWith(report, "cannot make the folder %s: %s", target, strerror(errno));
    return report;
  }
  if (!pushComponent(target, "VERBIA.INI")) {
    failWith(report, "path too long: %s", target);
    return report;
  }
  if (!writeSettingsOnce(target, report)) return report;
  popTo(target, driveLength);
  if (stage != nullptr && stage[0] != 0) {
    if (!copyPath(installState.sourcePath, stage)) {
      failWith(report, "path too long: %s", stage);
      return report;
    }
    // Depth 0 and an empty name mark the drive's root, the starting point isSettingsFile counts
    // from.
    if (!mirrorFolder(0, "", report)) return report;
  }
  report.ok = true;
  return report;
}

bool prepareDataFolderForProgram(const char* programName) {
  char prefix[installPathBytes];
  if (!dataFolderPath(prefix)) {
    // A name was there but did not fit, or there was none at all: each is said as it is.
    const char* named = getenv("VERBIA_PREFIX");
    const char* which = "VERBIA_PREFIX";
    if (named == nullptr || named[0] == 0) {
      named = getenv("HOME");
      which = "HOME";
    }
    if (named != nullptr && named[0] != 0) {
      fprintf(stderr,
              "%s: a pasta de dados em %s e longa demais (%zu bytes, no maximo %d); defina VERBIA_PREFIX "
              "com uma pasta mais curta.\n"
              "%s: the data folder in %s is too long (%zu bytes, at most %d); set VERBIA_PREFIX to a "
              "shorter folder.\n",
              programName, which, strlen(named), installPathBytes - 1, programName, which, strlen(named),
              installPathBytes - 1);
    } else {
      fprintf(stderr,
              "%s: nao foi possivel achar a pasta de dados; defina VERBIA_PREFIX.\n"
              "%s: no data folder can be named (set VERBIA_PREFIX or HOME).\n",
              programName, programName);
    }
    return false;
  }
  char stage[installPathBytes];
  bool haveStage = stagedDriveCPath(stage);
  // Having no stage is no failure: the folders and settings are still prepared, and the mirror is
  // skipped.
  InstallReport report = installDataFolder(prefix, haveStage ? stage : nullptr);
  if (!report.ok) {
    fprintf(stderr,
            "%s: nao foi possivel preparar a pasta de dados %s.\n"
            "%s: cannot prepare the data folder %s: %s\n",
            programName, prefix, programName, prefix, report.message);
    return false;
  }
  return true;
}
