// The data folder's preparation on trees made from the input: a staged tree (folders, files, links,
// FIFOs) and a data folder that already holds things, some the user's and some planted (files, folders,
// links to files and folders elsewhere, links at temporary names, FIFOs, a VERBIA.INI of any kind).
// What must hold whatever the trees:
// - nothing is written outside the places the staged files map to (through the folders of the data
//   folder, links among them): every other file, link and FIFO, inside the data folder, in the staged
//   tree or elsewhere, is as it was, and nothing new is left but folders, the mirrored files and a new
//   VERBIA.INI; a failure says why;
// - when it succeeds, every staged file is in the data folder with its bytes (or was there already
//   with its size and time, which the mirror takes as the same), and VERBIA.INI is the user's if there
//   was one, else the default text;
// - a second preparation right after a successful one copies nothing and changes nothing.
//
// The input is read in steps of four bytes: what to make (its high four bits), where (two bytes: a
// path of one to four names), and a byte for its contents or what it points to.
#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <system_error>

#include "fuzz/fuzzfolder.h"
#include "install/install.h"

namespace {

constexpr int walkDepthLimit = 40;    // folders deep, past the mirror's own limit
constexpr int walkEntryLimit = 4000;  // entries of one walk, far more than the steps can make
constexpr size_t stepLimit = 64;      // steps of one input

std::string work;  // this process's folder: prefix/, stage/ and elsewhere/

const char* const names[] = {"verbia", "som", "letras", "windows", "VERBIA.INI", "a.wav", "B.WAV", "n"};

// A path of one to four names: b names the first and maybe the second, c the third and the fourth.
std::string pathOf(uint8_t b, uint8_t c) {
  std::string path = names[b & 7];
  if ((b & 0x40) != 0) path += std::string("/") + names[(b >> 3) & 7];
  if ((b & 0x80) != 0) {
    path += std::string("/") + names[c & 7];
    if ((c & 0x40) != 0) path += std::string("/") + names[(c >> 3) & 7];
  }
  return path;
}

void makeParents(const std::string& path) {
  std::error_code ignored;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
}

void writeFile(const std::string& path, const std::string& bytes, int64_t seconds) {
  makeParents(path);
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0666);
  if (fd < 0) return;
  if (write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) std::abort();
  const timespec times[2] = {{seconds, 0}, {seconds, static_cast<long>(seconds % 1000) * 1000}};
  futimens(fd, times);
  close(fd);
}

std::string contentOf(uint8_t b) {
  std::string bytes(static_cast<size_t>(b) * 3 % 200, static_cast<char>('A' + b % 26));
  if (b % 5 == 0) bytes += "RIFF\r\n";
  return bytes;
}

std::string readFile(const std::string& path) {
  std::string bytes;
  int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK);
  if (fd < 0) return "<unreadable>";
  char chunk[4096];
  ssize_t got;
  while ((got = read(fd, chunk, sizeof chunk)) > 0) bytes.append(chunk, static_cast<size_t>(got));
  close(fd);
  return bytes;
}

// Every entry under work, not through links: relative path -> what it is.
void snapshot(const std::string& relative, std::map<std::string, std::string>& out) {
  DIR* dir = opendir((work + "/" + relative).c_str());
  if (dir == nullptr) return;
  while (dirent* e = readdir(dir)) {
    std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    std::string path = relative.empty() ? name : relative + "/" + name;
    std::string full = work + "/" + path;
    struct stat info;
    if (lstat(full.c_str(), &info) != 0) continue;
    if (S_ISDIR(info.st_mode)) {
      out[path] = "folder";
      snapshot(path, out);
    } else if (S_ISLNK(info.st_mode)) {
      char target[4096];
      ssize_t n = readlink(full.c_str(), target, sizeof target - 1);
      out[path] = "link " + std::string(target, n > 0 ? static_cast<size_t>(n) : 0);
    } else if (S_ISREG(info.st_mode)) {
      out[path] = "file " + std::to_string(info.st_mtim.tv_sec) + " " + readFile(full);
    } else {
      out[path] = "other";
    }
  }
  closedir(dir);
}

// Where a path in the data folder lands: its folder with every link resolved, relative to work ("" when
// the folder does not resolve inside work).
std::string landing(const std::string& path) {
  std::filesystem::path p(path);
  char resolved[PATH_MAX];
  if (realpath(p.parent_path().c_str(), resolved) == nullptr) return "";
  std::string folder = resolved;
  if (folder.compare(0, work.size(), work) != 0) return "";
  std::string rest = folder.size() > work.size() ? folder.substr(work.size() + 1) + "/" : "";
  return rest + p.filename().string();
}

struct StagedFile {
  std::string relative;  // under stage/ and under prefix/drive_c/
  std::string bytes;
  bool sameBefore;  // the data folder held a file of its size and time before the run
};

// The staged files the mirror copies (through links to files, as it reads them); false when the tree
// is deeper or larger than a staged tree can be.
bool stagedFiles(const std::string& relative, int depth, int& entries, std::map<std::string, StagedFile>& out) {
  if (depth > walkDepthLimit) return false;
  DIR* dir = opendir((work + "/stage/" + relative).c_str());
  if (dir == nullptr) return true;
  bool ok = true;
  while (dirent* e = readdir(dir)) {
    std::string name = e->d_name;
    if (name == "." || name == ".." || name.find(".verbia-tmp-") != std::string::npos) continue;
    if (++entries > walkEntryLimit) {
      ok = false;
      break;
    }
    std::string path = relative.empty() ? name : relative + "/" + name;
    // windows/VERBIA.INI is the user's, whatever the staged tree holds by that name
    if (strcasecmp(relative.c_str(), "windows") == 0 && strcasecmp(name.c_str(), "VERBIA.INI") == 0) continue;
    struct stat info;
    if (stat((work + "/stage/" + path).c_str(), &info) != 0) continue;
    if (S_ISDIR(info.st_mode)) {
      if (!stagedFiles(path, depth + 1, entries, out)) {
        ok = false;
        break;
      }
    } else if (S_ISREG(info.st_mode)) {
      struct stat there;
      std::string target = work + "/prefix/drive_c/" + path;
      bool same = stat(target.c_str(), &there) == 0 && S_ISREG(there.st_mode) && there.st_size == info.st_size &&
                  there.st_mtim.tv_sec == info.st_mtim.tv_sec && there.st_mtim.tv_nsec == info.st_mtim.tv_nsec;
      out[path] = StagedFile{path, readFile(work + "/stage/" + path), same};
    }
  }
  closedir(dir);
  return ok;
}

void fail(const char* what, const std::string& detail) {
  std::fprintf(stderr, "%s: %s\n", what, detail.c_str());
  std::abort();
}

// Takes away the staged tree's links to folders: a staged tree is the build's own, and links to
// folders in it would only make trees that grow without end.
void unlinkFolderLinks(const std::string& folder) {
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return;
  while (dirent* e = readdir(dir)) {
    std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    std::string path = folder + "/" + name;
    struct stat link, target;
    if (lstat(path.c_str(), &link) != 0) continue;
    if (S_ISLNK(link.st_mode) && stat(path.c_str(), &target) == 0 && S_ISDIR(target.st_mode)) {
      unlink(path.c_str());
    } else if (S_ISDIR(link.st_mode)) {
      unlinkFolderLinks(path);
    }
  }
  closedir(dir);
}

void build(const uint8_t* data, size_t size) {
  const std::string stage = work + "/stage/", drive = work + "/prefix/drive_c/", elsewhere = work + "/elsewhere/";
  std::filesystem::create_directories(stage);
  std::filesystem::create_directories(elsewhere + "folder");
  writeFile(elsewhere + "secret", "the user's own file", 1000);
  for (size_t at = 0; at + 4 <= size && at / 4 < stepLimit; at += 4) {
    uint8_t what = data[at], where = data[at + 1], arg = data[at + 3];
    std::string path = pathOf(where, data[at + 2]);
    std::string temp = path + ".verbia-tmp-" + std::string(8, "0123456789abcdef"[arg & 15]);
    switch (what >> 4) {
      case 0: {
        std::error_code e;
        std::filesystem::create_directories(stage + path, e);
      } break;
      case 1: writeFile(stage + path, contentOf(arg), 1000000000 + arg); break;
      case 2:
        makeParents(stage + path);
        symlink((stage + pathOf(arg, arg >> 2)).c_str(), (stage + path).c_str());
        break;
      case 3:
        makeParents(stage + path);
        mkfifo((stage + path).c_str(), 0666);
        break;
      case 4: {
        std::error_code e;
        std::filesystem::create_directories(drive + path, e);
      } break;
      case 5: writeFile(drive + path, contentOf(arg), 1000000000 + arg); break;
      case 6: {  // a file of the staged one's size and time, other bytes
        struct stat info;
        if (stat((stage + path).c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
          writeFile(drive + path, std::string(static_cast<size_t>(info.st_size), '#'), info.st_mtim.tv_sec);
        }
        break;
      }
      case 7:
        makeParents(drive + path);
        symlink((elsewhere + "secret").c_str(), (drive + path).c_str());
        break;
      case 8: {  // a folder of the data folder moved elsewhere: its own place there
        std::string moved = elsewhere + "folder/" + std::to_string(where) + "-" + std::to_string(data[at + 2]);
        std::error_code e;
        std::filesystem::create_directories(moved, e);
        makeParents(drive + path);
        symlink(moved.c_str(), (drive + path).c_str());
        break;
      }
      case 9:
        makeParents(drive + path);
        symlink((elsewhere + "missing").c_str(), (drive + path).c_str());
        break;
      case 10:
        makeParents(drive + path);
        mkfifo((drive + path).c_str(), 0666);
        break;
      case 11:
        makeParents(drive + temp);
        symlink((elsewhere + "secret").c_str(), (drive + temp).c_str());
        break;
      case 12: writeFile(stage + temp, contentOf(arg), 1000000000); break;
      case 13:
        makeParents(drive + "windows/x");
        symlink((elsewhere + "secret").c_str(), (drive + "windows/VERBIA.INI").c_str());
        break;
      case 14:
        makeParents(drive + "windows/x");
        mkfifo((drive + "windows/VERBIA.INI").c_str(), 0666);
        break;
      default:
        writeFile(drive + "windows/" + (arg & 1 ? "VERBIA.INI" : "verbia.ini"), "[VIDEO]\r\nLENTO=1\r\n", 5);
        break;
    }
  }
  unlinkFolderLinks(work + "/stage");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char resolved[PATH_MAX];
  if (realpath(makeFuzzDataFolder("mirror").c_str(), resolved) == nullptr) std::abort();
  work = std::string(resolved) + "/run";
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::error_code ignored;
  std::filesystem::remove_all(work, ignored);
  build(data, size);
  const std::string prefix = work + "/prefix", stage = work + "/stage";
  std::map<std::string, std::string> before, after;
  snapshot("", before);
  std::map<std::string, StagedFile> staged;
  int entries = 0;
  if (!stagedFiles("", 0, entries, staged)) fail("a staged tree too large", "");
  struct stat settings;
  bool hadSettings = lstat((prefix + "/drive_c/windows/VERBIA.INI").c_str(), &settings) == 0;

  InstallReport report = installDataFolder(prefix.c_str(), stage.c_str());
  if (!report.ok && report.message[0] == 0) fail("a failure without a reason", "");
  snapshot("", after);

  {
    std::set<std::string> written;  // where staged files may land
    for (const auto& [path, file] : staged) written.insert(landing(prefix + "/drive_c/" + path));
    written.insert(landing(prefix + "/drive_c/windows/VERBIA.INI"));
    for (const auto& [path, what] : before) {
      if (written.count(path) != 0) continue;
      auto now = after.find(path);
      if (now == after.end()) fail("gone", path);
      if (now->second != what) fail("changed", path + ": " + now->second.substr(0, 80));
    }
    for (const auto& [path, what] : after) {
      if (before.count(path) == 0 && what != "folder" && written.count(path) == 0) fail("left behind", path);
    }
  }
  if (!report.ok) return 0;

  for (const auto& [path, file] : staged) {
    std::string there = prefix + "/drive_c/" + path;
    struct stat info;
    if (stat(there.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) fail("not mirrored", path);
    if (!file.sameBefore && readFile(there) != file.bytes) fail("mirrored wrong", path);
  }
  std::string settingsPath = prefix + "/drive_c/windows/VERBIA.INI";
  if (!hadSettings && readFile(settingsPath) != defaultSettingsText()) fail("no default settings", settingsPath);
  if (hadSettings == report.settingsWritten) fail("settings written over", settingsPath);

  InstallReport again = installDataFolder(prefix.c_str(), stage.c_str());
  std::map<std::string, std::string> third;
  snapshot("", third);
  if (!again.ok || again.filesCopied != 0 || again.settingsWritten) fail("a second run did something", again.message);
  if (third != after) fail("a second run changed the folders", "");
  return 0;
}
