// Helpers of the translator tests: small rules and exceptions files written by the test itself, and
// items put straight into the word buffer.
#pragma once
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "translator/translator.h"

inline int& tempFileCount() {
  static int count = 0;
  return count;
}

inline void tempFileName(int n, char* host, size_t size) {
  std::snprintf(host, size, "/tmp/verbia-translator-%d-%d.txt", static_cast<int>(getpid()), n);
}

// Removes this process's files when it ends.
inline void removeTempFiles() {
  char host[96];
  for (int n = 1; n <= tempFileCount(); ++n) {
    tempFileName(n, host, sizeof host);
    std::remove(host);
  }
}

// Writes bytes to a fresh file under /tmp and returns its name on the platform's drive Z:.
inline ShortText writeTempFile(const std::string& bytes) {
  if (tempFileCount() == 0) std::atexit(removeTempFiles);
  char host[96];
  tempFileName(++tempFileCount(), host, sizeof host);
  std::FILE* f = std::fopen(host, "wb");
  if (f != nullptr) {
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
  std::string dos = std::string("Z:") + host;
  for (char& c : dos) {
    if (c == '/') c = '\\';
  }
  return shortText(dos.c_str());
}

// Lines joined with CR LF, the line end of the data files.
inline std::string crlfLines(std::initializer_list<const char*> lines) {
  std::string out;
  for (const char* line : lines) {
    out += line;
    out += "\r\n";
  }
  return out;
}

inline void loadRuleLines(std::initializer_list<const char*> lines) { loadRules(writeTempFile(crlfLines(lines))); }

inline void loadExceptionLines(std::initializer_list<const char*> lines) {
  loadExceptions(writeTempFile(crlfLines(lines)));
}

// Puts an item into the word buffer as nextWord would have read it.
inline void setItem(const char* item) {
  WordBuffer& word = wordBuffer();
  word.length = static_cast<int16_t>(std::strlen(item));
  word.vowelCount = 0;
  word.hasAccentMark = false;
  for (int i = 1; i <= word.length; ++i) {
    auto c = static_cast<uint8_t>(item[i - 1]);
    word.chars[i] = c;
    if (isVowelChar(c)) ++word.vowelCount;
    if (c == '\'' || c == '^' || c == '`' || c == '~') word.hasAccentMark = true;
  }
}

inline std::string itemText() {
  const WordBuffer& word = wordBuffer();
  return std::string(reinterpret_cast<const char*>(word.chars + 1), static_cast<size_t>(word.length));
}

inline std::string str(const ShortText& t) { return std::string(t.chars, t.length); }

inline std::string transcribe(const char* text) {
  ShortText out;
  textToPhonetic(shortText(text), out);
  return str(out);
}
