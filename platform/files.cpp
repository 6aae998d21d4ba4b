// Files and drives. DOS names (code page 850, backslashes, any case) are turned into host paths (UTF-8):
// C: is the data folder's drive_c, Z: the host's root. A component that does not exist as written is
// looked up without regard to case, except the last one of a name to create, which is taken as written:
// on a host where case matters, "Notas.html" must not replace "notas.html". '?' in a name stands for one
// character that code page 850 cannot show, so a directory read back with dosGetCurrentDir can always
// be made current again. Z:'s current directory is held open, as the process's own is: relative names
// are found from that folder even when its path cannot be said (removed while the program runs, or
// deeper than a path can be), and never from somewhere else.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/internal.h"

namespace {

constexpr int hostPathBytes = 4096;     // bytes of a host path
constexpr int componentBytes = 1024;    // bytes of one host name (UTF-8 of a DOS name)
constexpr int maxOpenFiles = 32;        // files open at once
constexpr HFILE firstFileHandle = 5;    // handles 0..4 are the standard devices, as under DOS
constexpr int driveC = 2, driveZ = 25;  // 0 = A:
constexpr int dosErrorPathNotFound = 3, dosErrorInvalidDrive = 15;

struct Resolved {
  int drive;
  bool fromCurrent;          // rel starts at Z:'s current directory (held open), not at the drive's root
  char rel[hostPathBytes];   // components joined by '/', no leading '/'
  char host[hostPathBytes];  // the name the *at calls take from base(): a full host path, or rel
  bool lastMissing;          // the last component does not exist (yet)
};

}  // namespace

static struct {
  bool started = false;
  int currentDrive = driveZ;
  char cwd[2][hostPathBytes] = {};  // [0] C:, [1] Z:, relative to the root
  int zFolder = -1;                 // Z:'s current directory, held open (O_PATH); -1 when none could be
  bool zNamed = false;              // cwd[1] names zFolder (false: removed, or too deep for a path)
  int fds[maxOpenFiles] = {};
  bool used[maxOpenFiles] = {};
} fileState;

static int driveSlot(int drive) { return drive == driveC ? 0 : 1; }

// Takes the folder the program was started in as Z:'s current directory. Without a name for it (getcwd
// fails once the folder is removed or its path is too long) relative names still go to it, and ".."
// out of it and dosGetCurrentDir fail.
static void startFiles() {
  if (fileState.started) return;
  fileState.started = true;
  fileState.currentDrive = driveZ;
  fileState.cwd[0][0] = 0;
  fileState.zFolder = open(".", O_PATH | O_DIRECTORY | O_CLOEXEC);
  char here[hostPathBytes];
  fileState.zNamed = fileState.zFolder >= 0 && getcwd(here, sizeof here) != nullptr && here[0] == '/';
  const char* p = fileState.zNamed ? here : "";
  while (*p == '/') ++p;
  std::snprintf(fileState.cwd[1], hostPathBytes, "%s", p);
}

// The folder a resolved name's host part starts from (absolute host paths ignore it).
static int base(const Resolved& r) { return r.fromCurrent ? fileState.zFolder : AT_FDCWD; }

// mkdir -p of the drive C: folder, so that a fresh data folder can take files at once.
static void ensureDirectory(const char* path) {
  char partial[hostPathBytes];
  std::snprintf(partial, sizeof partial, "%s", path);
  for (char* p = partial + 1; *p != 0; ++p) {
    if (*p != '/') continue;
    *p = 0;
    mkdir(partial, 0777);
    *p = '/';
  }
  mkdir(partial, 0777);
}

static const char* driveRoot(int drive) {
  if (drive == driveZ) return "";
  const char* root = host().driveCRoot();
  struct stat st;
  if (stat(root, &st) != 0) ensureDirectory(root);
  return root;
}

// One character of a host name (UTF-8) at h, its length; a byte that is not part of a character is
// one of its own, U+FFFD, which no code page has.
static int hostCharacter(const char* h, uint32_t* u) {
  int n = getUtf8(h, utf8MaxBytes, u);
  if (n > 0) return n;
  *u = 0xFFFD;
  return 1;
}

// The DOS form of a host name's character: '/' the backslash, one code page 850 lacks '?'.
static uint8_t dosCharacter(uint32_t u) {
  uint8_t c = '?';
  if (u == '/') return '\\';
  cp850FromUnicode(u, &c);
  return c;
}

static bool joinHost(char* out, int size, const char* root, const char* rel) {
  int n = std::snprintf(out, static_cast<size_t>(size), "%s/%s", root, rel);
  if (n < 0 || n >= size) return false;
  size_t len = std::strlen(out);
  if (len > 1 && out[len - 1] == '/') out[len - 1] = 0;  // the root itself
  return true;
}

// Does a host name match a DOS name (code page 850) without regard to case?
static bool namesMatch(const char* hostName, const uint8_t* dos, int dosLength) {
  const char* h = hostName;
  for (int i = 0; i < dosLength; ++i) {
    if (*h == 0) return false;
    uint32_t u;
    h += hostCharacter(h, &u);
    uint8_t shown;
    if (dos[i] == '?') {
      if (cp850FromUnicode(u, &shown) && u != '?') return false;
      continue;
    }
    if (foldCase(u) != foldCase(unicodeFromCp850(dos[i]))) return false;
  }
  return *h == 0;
}

static bool validDosName(const uint8_t* dos, int length) {
  for (int i = 0; i < length; ++i) {
    uint8_t c = dos[i];
    if (c < 32 || c == '*' || c == '<' || c == '>' || c == '|' || c == '"' || c == ':') return false;
  }
  return true;
}

// Appends one component (a DOS name) to the resolved path, taking the host's spelling when some entry
// of the folder matches it; asWritten keeps the name as it stands unless it holds a '?', which can
// only mean a name that is there.
static bool appendComponent(Resolved* r, const uint8_t* dos, int length, bool asWritten) {
  if (!validDosName(dos, length)) return false;
  char dir[hostPathBytes];
  if (r->fromCurrent) {
    std::snprintf(dir, sizeof dir, "%s", r->rel[0] != 0 ? r->rel : ".");
  } else if (!joinHost(dir, sizeof dir, driveRoot(r->drive), r->rel)) {
    return false;
  }

  char name[componentBytes];
  int n = 0;
  bool wild = false;
  for (int i = 0; i < length; ++i) {
    if (dos[i] == '?') wild = true;
    int put = putUtf8(unicodeFromCp850(dos[i]), name + n, componentBytes - 1 - n);
    if (put == 0) return false;
    n += put;
  }
  name[n] = 0;

  char candidate[hostPathBytes];
  struct stat st;
  bool found = false;
  int folderFd = -1;
  if (!wild && std::snprintf(candidate, sizeof candidate, "%s/%s", dir, name) < hostPathBytes &&
      fstatat(base(*r), candidate, &st, AT_SYMLINK_NOFOLLOW) == 0) {
    found = true;
  } else if (asWritten && !wild) {
    // Not there as written: it will be made as written.
  } else if ((folderFd = openat(base(*r), dir[0] != 0 ? dir : "/", O_RDONLY | O_DIRECTORY | O_CLOEXEC)) >= 0) {
    DIR* d = fdopendir(folderFd);
    if (d == nullptr) {
      close(folderFd);
      return false;
    }
    // The first match in byte order, so that the choice does not depend on the folder's order.
    char best[componentBytes] = {};
    while (dirent* e = readdir(d)) {
      if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
      if (!namesMatch(e->d_name, dos, length)) continue;
      if (best[0] == 0 || std::strcmp(e->d_name, best) < 0) std::snprintf(best, sizeof best, "%s", e->d_name);
    }
    closedir(d);
    if (best[0] != 0) {
      std::snprintf(name, sizeof name, "%s", best);
      found = true;
    }
  }
  size_t used = std::strlen(r->rel);
  int put = std::snprintf(r->rel + used, hostPathBytes - used, "%s%s", used > 0 ? "/" : "", name);
  if (put < 0 || static_cast<size_t>(put) >= hostPathBytes - used) return false;
  r->lastMissing = !found;
  return true;
}

static void dropComponent(char* rel) {
  char* slash = std::strrchr(rel, '/');
  if (slash != nullptr) {
    *slash = 0;
  } else {
    rel[0] = 0;
  }
}

// How a name is looked up: a name to read (or a folder) may be written in any case; the file of a name
// to create is the one of exactly that name.
enum class Lookup { anyCase, toCreate };

// Turns a DOS name into a host path. ".." never climbs above a drive's root; a missing folder on the
// way fails the lookup.
static bool resolve(const char* dosPath, Resolved* r, Lookup lookup = Lookup::anyCase) {
  startFiles();
  if (dosPath == nullptr || dosPath[0] == 0) return false;
  const uint8_t* p = reinterpret_cast<const uint8_t*>(dosPath);
  bool absolute = false;
  r->lastMissing = false;
  r->fromCurrent = false;
  if (p[0] == '/') {
    r->drive = driveZ;
    absolute = true;
  } else if (((p[0] | 0x20) >= 'a' && (p[0] | 0x20) <= 'z') && p[1] == ':') {
    int drive = (p[0] | 0x20) - 'a';
    if (drive != driveC && drive != driveZ) return false;
    r->drive = drive;
    p += 2;
    absolute = (p[0] == '\\' || p[0] == '/');
  } else {
    r->drive = fileState.currentDrive;
    absolute = (p[0] == '\\');
  }
  r->rel[0] = 0;
  if (!absolute && r->drive == driveZ) {
    if (fileState.zFolder < 0) return false;
    r->fromCurrent = true;
  } else if (!absolute) {
    std::snprintf(r->rel, hostPathBytes, "%s", fileState.cwd[driveSlot(r->drive)]);
  }
  bool missingBefore = false;
  while (*p != 0) {
    while (*p == '\\' || *p == '/') ++p;
    if (*p == 0) break;
    const uint8_t* start = p;
    while (*p != 0 && *p != '\\' && *p != '/') ++p;
    int length = static_cast<int>(p - start);
    if (missingBefore) return false;  // a folder on the way does not exist
    if (length == 1 && start[0] == '.') continue;
    if (length == 2 && start[0] == '.' && start[1] == '.') {
      if (r->fromCurrent && r->rel[0] == 0) {
        // Out of the current directory: only by its name, which a removed folder no longer has.
        if (!fileState.zNamed) return false;
        std::snprintf(r->rel, hostPathBytes, "%s", fileState.cwd[1]);
        r->fromCurrent = false;
      }
      if (r->rel[0] == 0) return false;  // above the root
      dropComponent(r->rel);
      r->lastMissing = false;
      continue;
    }
    const uint8_t* rest = p;
    while (*rest == '\\' || *rest == '/') ++rest;
    bool last = *rest == 0;
    if (!appendComponent(r, start, length, last && lookup == Lookup::toCreate)) return false;
    missingBefore = r->lastMissing;
  }
  if (r->fromCurrent) {
    std::snprintf(r->host, hostPathBytes, "%s", r->rel[0] != 0 ? r->rel : ".");
    return true;
  }
  return joinHost(r->host, hostPathBytes, driveRoot(r->drive), r->rel);
}

// The resolved name relative to its drive's root; false when it starts at a current directory that
// has no name.
static bool fromDriveRoot(const Resolved& r, char* out, int size) {
  int n;
  if (!r.fromCurrent) {
    n = std::snprintf(out, static_cast<size_t>(size), "%s", r.rel);
  } else if (!fileState.zNamed) {
    return false;
  } else {
    const char* cwd = fileState.cwd[1];
    n = std::snprintf(out, static_cast<size_t>(size), "%s%s%s", cwd, cwd[0] != 0 && r.rel[0] != 0 ? "/" : "", r.rel);
  }
  return n >= 0 && n < size;
}

// The host path of a resolved name: a full path, or the name relative to Z:'s current directory when
// that directory has no name any more.
static void hostPathOf(const Resolved& r, char* out, int size) {
  char rel[hostPathBytes];
  if (r.fromCurrent && fromDriveRoot(r, rel, sizeof rel) && joinHost(out, size, "", rel)) return;
  std::snprintf(out, static_cast<size_t>(size), "%s", r.host);
}

// Tells the host of a file the program has opened, which it may trace.
static void tellOpened(const Resolved& r, unsigned access) {
  char path[hostPathBytes];
  hostPathOf(r, path, sizeof path);
  host().fileOpened(path, access);
}

static HFILE takeSlot(int fd) {
  for (int i = 0; i < maxOpenFiles; ++i) {
    if (!fileState.used[i]) {
      fileState.used[i] = true;
      fileState.fds[i] = fd;
      return firstFileHandle + i;
    }
  }
  close(fd);
  return HFILE_ERROR;
}

static int fdOf(HFILE file) {
  if (file == standardInputFile) return 0;
  if (file == standardOutputFile) return 1;
  int i = file - firstFileHandle;
  if (i < 0 || i >= maxOpenFiles || !fileState.used[i]) return -1;
  return fileState.fds[i];
}

bool platformSameFile(HFILE a, HFILE b) {
  int fa = fdOf(a), fb = fdOf(b);
  struct stat sa, sb;
  if (fa < 0 || fb < 0 || fstat(fa, &sa) != 0 || fstat(fb, &sb) != 0) return false;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// Opens a resolved name without waiting, since opening a FIFO waits for its other end and some devices
// wait for a line, and keeps it only when it is a regular file, or a character device where one is
// allowed (/dev/null); reads and writes on it then wait as usual. On failure errno says why (EINVAL: a
// kind of file that is not allowed).
static int openWithoutWaiting(const Resolved& r, int flags, bool devicesToo, bool* device, mode_t mode = 0) {
  int fd = openat(base(r), r.host, flags | O_NONBLOCK | O_CLOEXEC, mode);
  if (fd < 0) return -1;
  struct stat st;
  int status = fcntl(fd, F_GETFL);
  bool allowed = fstat(fd, &st) == 0 && (S_ISREG(st.st_mode) || (devicesToo && S_ISCHR(st.st_mode)));
  if (!allowed || status < 0 || fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0) {
    close(fd);
    errno = EINVAL;
    return -1;
  }
  if (device != nullptr) *device = S_ISCHR(st.st_mode);
  return fd;
}

HFILE _lopen(const char* path, int mode) {
  noteActivity();
  Resolved r;
  if (!resolve(path, &r) || r.lastMissing) return HFILE_ERROR;
  int access = mode & 3;
  int flags = access == OF_WRITE ? O_WRONLY : access == OF_READWRITE ? O_RDWR : O_RDONLY;
  // Folders, FIFOs and devices are no files here.
  int fd = openWithoutWaiting(r, flags, false, nullptr);
  if (fd < 0) return HFILE_ERROR;
  HFILE handle = takeSlot(fd);
  if (handle != HFILE_ERROR) {
    unsigned opened = access == OF_READWRITE ? hostFileRead | hostFileWrite
                      : access == OF_WRITE   ? hostFileWrite
                                             : hostFileRead;
    tellOpened(r, opened);
  }
  return handle;
}

// On C: a link in the last place of a name to create could lead out of the data folder: it is not
// followed.
static int noFollowOn(const Resolved& r) { return r.drive == driveC ? O_NOFOLLOW : 0; }

HFILE _lcreat(const char* path, int) {
  noteActivity();
  Resolved r;
  if (!resolve(path, &r, Lookup::toCreate) || r.rel[0] == 0) return HFILE_ERROR;
  int fd = openWithoutWaiting(r, O_RDWR | O_CREAT | O_TRUNC | noFollowOn(r), true, nullptr, 0666);
  if (fd < 0) return HFILE_ERROR;
  HFILE handle = takeSlot(fd);
  if (handle != HFILE_ERROR) tellOpened(r, hostFileWrite);  // made to be written
  return handle;
}

int platformPrepareCreate(const char* path, HFILE* file) {
  noteActivity();
  *file = HFILE_ERROR;
  Resolved r;
  if (!resolve(path, &r, Lookup::toCreate) || r.rel[0] == 0) return createFails;
  bool device = false;
  int fd = openWithoutWaiting(r, O_WRONLY | noFollowOn(r), true, &device);
  if (fd >= 0) {
    *file = takeSlot(fd);
    if (*file == HFILE_ERROR) return createFails;
    tellOpened(r, hostFileWrite);
    return device ? createWritesDevice : createReplaces;
  }
  if (errno != ENOENT) return createFails;
  // Made and removed at once: whether it can be made is known, and nothing is left behind until
  // _lcreat makes it for good, however the program ends in between. A dangling link is not made.
  fd = openat(base(r), r.host, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return createFails;
  close(fd);
  unlinkat(base(r), r.host, 0);
  return createMakes;
}

UINT _lread(HFILE file, void* buffer, UINT count) {
  noteActivity();
  int fd = fdOf(file);
  if (fd < 0 || (buffer == nullptr && count > 0)) return static_cast<UINT>(HFILE_ERROR);
  UINT done = 0;
  while (done < count) {
    ssize_t got = read(fd, static_cast<char*>(buffer) + done, count - done);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return static_cast<UINT>(HFILE_ERROR);
    if (got == 0) break;
    done += static_cast<UINT>(got);
  }
  return done;
}

UINT _lwrite(HFILE file, const void* buffer, UINT count) {
  noteActivity();
  int fd = fdOf(file);
  if (fd < 0 || (buffer == nullptr && count > 0)) return static_cast<UINT>(HFILE_ERROR);
  UINT done = 0;
  while (done < count) {
    ssize_t put = write(fd, static_cast<const char*>(buffer) + done, count - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return static_cast<UINT>(HFILE_ERROR);
    done += static_cast<UINT>(put);
  }
  return done;
}

LONG _llseek(HFILE file, LONG offset, int origin) {
  int fd = fdOf(file);
  if (fd < 0 || origin < 0 || origin > 2) return -1;
  int whence = origin == 0 ? SEEK_SET : origin == 1 ? SEEK_CUR : SEEK_END;
  off_t at = lseek(fd, offset, whence);
  if (at < 0 || at > 0x7FFFFFFF) return -1;
  return static_cast<LONG>(at);
}

HFILE _lclose(HFILE file) {
  if (file == standardInputFile || file == standardOutputFile) return 0;
  int fd = fdOf(file);
  if (fd < 0) return HFILE_ERROR;
  fileState.used[file - firstFileHandle] = false;
  return close(fd) == 0 ? 0 : HFILE_ERROR;
}

int dosGetDrive() {
  startFiles();
  return fileState.currentDrive;
}

int dosSetDrive(int drive) {
  startFiles();
  if (drive != driveC && drive != driveZ) return dosErrorInvalidDrive;
  fileState.currentDrive = drive;
  return 0;
}

int dosGetCurrentDir(int drive, char* buffer, int size) {
  startFiles();
  int d = drive == 0 ? fileState.currentDrive : drive - 1;
  if ((d != driveC && d != driveZ) || buffer == nullptr || size <= 0) return dosErrorInvalidDrive;
  if (d == driveZ && !fileState.zNamed) return dosErrorPathNotFound;  // removed, or too deep to name
  int n = 0;
  buffer[n++] = '\\';
  for (const char* h = fileState.cwd[driveSlot(d)]; *h != 0;) {
    uint32_t u;
    h += hostCharacter(h, &u);
    uint8_t c = dosCharacter(u);
    if (n >= size - 1) return dosErrorPathNotFound;  // does not fit
    buffer[n++] = static_cast<char>(c);
  }
  if (n >= size) return dosErrorPathNotFound;
  buffer[n] = 0;
  return 0;
}

// Z:'s new directory is held open from here on; C:'s is kept by its name.
int dosChangeDir(const char* path) {
  Resolved r;
  if (!resolve(path, &r) || r.lastMissing) return dosErrorPathNotFound;
  int fd = openat(base(r), r.host, O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return dosErrorPathNotFound;
  if (r.drive != driveZ) {
    close(fd);
    std::snprintf(fileState.cwd[driveSlot(r.drive)], hostPathBytes, "%s", r.rel);
    return 0;
  }
  char rel[hostPathBytes];
  bool named = fromDriveRoot(r, rel, sizeof rel);
  close(fileState.zFolder);
  fileState.zFolder = fd;
  fileState.zNamed = named;
  std::snprintf(fileState.cwd[1], hostPathBytes, "%s", named ? rel : "");
  return 0;
}

void dosGetTime(int* hour, int* minute, int* second, int* hundredths) {
  int h = 0, m = 0, s = 0, c = 0;
  host().timeOfDay(&h, &m, &s, &c);
  if (hour != nullptr) *hour = h;
  if (minute != nullptr) *minute = m;
  if (second != nullptr) *second = s;
  if (hundredths != nullptr) *hundredths = c;
}

// Lexically normalises an absolute host path: no ".", no "..", no double or trailing slashes.
static void normaliseHostPath(char* path) {
  char out[hostPathBytes];
  int n = 0;
  const char* p = path;
  while (*p != 0) {
    while (*p == '/') ++p;
    if (*p == 0) break;
    const char* start = p;
    while (*p != 0 && *p != '/') ++p;
    int length = static_cast<int>(p - start);
    if (length == 1 && start[0] == '.') continue;
    if (length == 2 && start[0] == '.' && start[1] == '.') {
      while (n > 0 && out[n - 1] != '/') --n;
      if (n > 0) --n;
      continue;
    }
    if (n + 1 + length >= hostPathBytes) break;
    out[n++] = '/';
    std::memcpy(out + n, start, static_cast<size_t>(length));
    n += length;
  }
  if (n == 0) out[n++] = '/';
  out[n] = 0;
  std::memcpy(path, out, static_cast<size_t>(n) + 1);
}

// A host path made absolute (from the process's folder) and normalised; false when it does not fit.
static bool absoluteHostPath(const char* path, char* out, int size) {
  if (path[0] == '/') {
    std::snprintf(out, static_cast<size_t>(size), "%s", path);
  } else {
    char here[hostPathBytes];
    if (getcwd(here, sizeof here) == nullptr) return false;
    int n = std::snprintf(out, static_cast<size_t>(size), "%s/%s", here, path);
    if (n < 0 || n >= size) return false;
  }
  normaliseHostPath(out);
  return true;
}

bool platformDosPathFromHost(const char* utf8HostPath, char* dosPath, int size) {
  if (utf8HostPath == nullptr || dosPath == nullptr || size <= 0) return false;
  char full[hostPathBytes];
  if (!absoluteHostPath(utf8HostPath, full, sizeof full)) return false;
  // A root given relative (a relative VERBIA_PREFIX) is compared as the path is, from the process's folder.
  char root[hostPathBytes];
  if (!absoluteHostPath(host().driveCRoot(), root, sizeof root)) root[0] = 0;
  size_t rootLength = std::strlen(root);
  const char* rest;
  char drive;
  if (rootLength > 1 && std::strncmp(full, root, rootLength) == 0 &&
      (full[rootLength] == '/' || full[rootLength] == 0)) {
    drive = 'C';
    rest = full + rootLength;
  } else {
    drive = 'Z';
    rest = full;
  }
  int n = 0;
  if (n + 2 >= size) return false;
  dosPath[n++] = drive;
  dosPath[n++] = ':';
  if (*rest == 0) rest = "/";
  while (*rest != 0) {
    uint32_t u;
    rest += hostCharacter(rest, &u);
    uint8_t c = dosCharacter(u);
    if (n >= size - 1) {
      dosPath[0] = 0;
      return false;
    }
    dosPath[n++] = static_cast<char>(c);
  }
  dosPath[n] = 0;
  return true;
}

bool platformHostPathFromDos(const char* dosPath, char* utf8HostPath, int size) {
  Resolved r;
  if (!resolve(dosPath, &r) || utf8HostPath == nullptr || size <= 0) return false;
  char full[hostPathBytes];
  if (r.fromCurrent) {
    // Only a current directory that has a name can be said as a host path.
    char rel[hostPathBytes];
    if (!fromDriveRoot(r, rel, sizeof rel) || !joinHost(full, sizeof full, "", rel)) return false;
  } else {
    std::snprintf(full, sizeof full, "%s", r.host);
  }
  int n = std::snprintf(utf8HostPath, static_cast<size_t>(size), "%s", full);
  return n >= 0 && n < size;
}

int GetModuleFileName(HINSTANCE, char* buffer, int size) {
  if (buffer == nullptr || size <= 0) return 0;
  char self[hostPathBytes];
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) {
    buffer[0] = 0;
    return 0;
  }
  self[n] = 0;
  char dos[hostPathBytes];
  if (!platformDosPathFromHost(self, dos, sizeof dos)) {
    buffer[0] = 0;
    return 0;
  }
  int length = static_cast<int>(std::strlen(dos));
  if (length > size - 1) length = size - 1;
  std::memcpy(buffer, dos, static_cast<size_t>(length));
  buffer[length] = 0;
  return length;
}

void resetFilesForTest() {
  for (int i = 0; i < maxOpenFiles; ++i) {
    if (fileState.used[i]) close(fileState.fds[i]);
    fileState.used[i] = false;
  }
  if (fileState.zFolder >= 0) close(fileState.zFolder);
  fileState.zFolder = -1;
  fileState.started = false;
}
