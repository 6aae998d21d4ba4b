/*
 * Serves tests by two routes to a file: plain host calls on the folder behind drive C:, and the
 * platform's own DOS calls. A settings write is a drive C: write, and that is a host write, so one
 * function does the work for all three. The trace and screen helpers read the sim host as it
 * stands at the call, so they see only what has happened since its last reset.
 */
#include "tests/support/support.h"

#include <sys/stat.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "common/files.h"
#include "hosts/sim/sim.h"
#include "platform/codepage.h"
#include "platform/platform.h"

std::string testDriveC() { return platformHost()->driveCRoot(); }

std::string testDriveCPath(const std::string& relative) { return testDriveC() + "/" + relative; }

bool writeHostFile(const std::string& hostPath, const std::string& bytes) {
  // The search starts at 1 to pass over a leading slash: "/tmp/a/x.ini" makes "/tmp", then
  // "/tmp/a", and leaves the last name to fopen. The result of mkdir is ignored because a folder
  // may exist already; a folder that is really absent makes fopen fail.
  for (size_t slash = hostPath.find('/', 1); slash != std::string::npos; slash = hostPath.find('/', slash + 1)) {
    mkdir(hostPath.substr(0, slash).c_str(), 0777);
  }
  FILE* f = std::fopen(hostPath.c_str(), "wb");
  if (f == nullptr) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // Closing comes first so that it happens even after a short write, and because buffered bytes
  // may only fail to reach the disk here.
  return std::fclose(f) == 0 && ok;
}

bool writeDriveCFile(const std::string& relative, const std::string& bytes) {
  return writeHostFile(testDriveCPath(relative), bytes);
}

std::string readHostFile(const std::string& hostPath) {
  FILE* f = std::fopen(hostPath.c_str(), "rb");
  if (f == nullptr) return "";
  std::string text;
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
  std::fclose(f);
  return text;
}

std::vector<std::string> readDosTextLines(const char* dosPath) {
  static TextFile file;  // a file record holds its buffers: too large for the stack
  std::vector<std::string> lines;
  if (!openTextForReading(file, shortText(dosPath))) return {"<not opened>"};
  while (!textAtEnd(file)) {
    ShortText line = readTextLine(file);
    lines.emplace_back(line.chars, line.length);
  }
  closeText(file);
  return lines;
}

bool writeSettings(const std::string& iniText) { return writeDriveCFile("WINDOWS/VERBIA.INI", iniText); }

void loadScript(const std::string& script) {
  char error[256];
  // A failed ASSERT leaves only this function; the calling test runs on.
  ASSERT_TRUE(simLoadScript(script.c_str(), error, sizeof error)) << error;
}

static const char* withoutTime(const char* line) {
  const char* space = std::strchr(line, ' ');
  return space != nullptr ? space + 1 : line;
}

std::string traceText() {
  std::string text;
  for (int i = 0; i < simTraceLineCount(); ++i) {
    text += withoutTime(simTraceLine(i));
    text += '\n';
  }
  return text;
}

bool traceHas(const std::string& start) {
  for (int i = 0; i < simTraceLineCount(); ++i) {
    // Only the length of the wanted text is compared, so an empty text matches as soon as there is
    // one line.
    if (std::strncmp(withoutTime(simTraceLine(i)), start.c_str(), start.size()) == 0) return true;
  }
  return false;
}

std::string screenRow(int row) {
  char line[256];
  if (!simScreenRow(row, line, sizeof line)) return "";
  return line;
}

std::string utf8Of(uint32_t code) {
  char bytes[utf8MaxBytes];
  return std::string(bytes, static_cast<size_t>(putUtf8(code, bytes, utf8MaxBytes)));
}

void resetPlatformAndSim() {
  platformResetForTest();
  simResetForTest();
}

void writeDosFile(const char* dosPath, const std::string& bytes) {
  HFILE f = _lcreat(dosPath, 0);
  ASSERT_NE(f, HFILE_ERROR) << dosPath;
  ASSERT_EQ(_lwrite(f, bytes.data(), static_cast<UINT>(bytes.size())), bytes.size());
  ASSERT_EQ(_lclose(f), 0);
}

std::string readDosFile(const char* dosPath) {
  HFILE f = _lopen(dosPath, OF_READ);
  if (f == HFILE_ERROR) return "<missing>";
  std::string bytes;
  std::vector<char> chunk(65536);
  UINT got;
  // An error is a nonzero value once unsigned, so testing for > 0 alone would append a huge count.
  while ((got = _lread(f, chunk.data(), static_cast<UINT>(chunk.size()))) > 0 &&
         got != static_cast<UINT>(HFILE_ERROR)) {
    bytes.append(chunk.data(), got);
  }
  _lclose(f);
  return bytes;
}
