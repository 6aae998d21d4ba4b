// Helpers for the unit tests. The test program's main (main.cpp) starts the platform on the sim host
// with a fresh, empty data folder ($VERBIA_PREFIX, a temporary folder removed at the end) per process.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The host folder behind drive C: of this test process.
std::string testDriveC();
// The host path of a file on drive C:, given relative to it with slashes ("windows/verbia.ini").
std::string testDriveCPath(const std::string& relative);
// Writes a file on drive C: (folders on the way are made); false when it cannot.
bool writeDriveCFile(const std::string& relative, const std::string& bytes);
// Writes a host file whole (folders on the way are made); false when it cannot.
bool writeHostFile(const std::string& hostPath, const std::string& bytes);
// Reads a host file whole; empty when it cannot.
std::string readHostFile(const std::string& hostPath);
// Writes or reads a whole file through the platform's file calls, by its DOS path; reading a missing
// file gives "<missing>".
void writeDosFile(const char* dosPath, const std::string& bytes);
std::string readDosFile(const char* dosPath);
// Reads a text file by its DOS path through the file layer's text-line rules, one string a line;
// {"<not opened>"} when it does not open.
std::vector<std::string> readDosTextLines(const char* dosPath);
// Writes the settings file C:\WINDOWS\VERBIA.INI.
bool writeSettings(const std::string& iniText);

// Sim host: loads a keyboard script (fails the test when it is malformed).
void loadScript(const std::string& script);
// The sim trace lines without their time, in order ("title X", "wave-write ...").
std::string traceText();
// Does some trace line, without its time, start with this text?
bool traceHas(const std::string& start);
// The screen row (1..25) as UTF-8, trailing blanks cut.
std::string screenRow(int row);

// The UTF-8 form of a character (platform/codepage.h's putUtf8).
std::string utf8Of(uint32_t code);

// Back to a clean platform and sim host between the tests of one process.
void resetPlatformAndSim();
