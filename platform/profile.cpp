// The settings reader. The file is read afresh on every call, so a changed VERBIA.INI takes effect at
// the next read, as the program's settings rules expect.
#include <cstdlib>
#include <cstring>

#include "platform/internal.h"

namespace {

constexpr long profileFileLimitBytes = 1L << 20;  // a settings file beyond this is read to here
constexpr int profilePathBytes = 260;             // bytes of a DOS path with C:\WINDOWS\ before it

struct Span {
  const char* text;
  int length;
};

bool isBlank(char c) { return c == ' ' || c == '\t'; }

Span trimmed(const char* begin, const char* end) {
  while (begin < end && isBlank(*begin)) ++begin;
  while (end > begin && isBlank(end[-1])) --end;
  return Span{begin, static_cast<int>(end - begin)};
}

uint8_t folded(char c) {
  uint32_t f = foldCase(static_cast<uint8_t>(c));
  return f > 0xFF ? 0xFF : static_cast<uint8_t>(f);
}

bool sameName(Span a, const char* b) {
  int n = static_cast<int>(std::strlen(b));
  if (n != a.length) return false;
  for (int i = 0; i < n; ++i) {
    if (folded(a.text[i]) != folded(b[i])) return false;
  }
  return true;
}

bool sameSpan(Span a, Span b) {
  if (a.length != b.length) return false;
  for (int i = 0; i < a.length; ++i) {
    if (folded(a.text[i]) != folded(b.text[i])) return false;
  }
  return true;
}

// One line of the file, classified.
enum class LineKind { other, section, key };
struct Line {
  const char* begin;  // the line in the file, without its line end
  const char* end;
  LineKind kind;
  Span name;   // section name or key
  Span value;  // key's value, quotes removed
};

Line classify(const char* begin, const char* end) {
  Span line = trimmed(begin, end);
  Line result{begin, end, LineKind::other, {line.text, 0}, {line.text, 0}};
  if (line.length == 0 || line.text[0] == ';') return result;
  const char* stop = line.text + line.length;
  if (line.text[0] == '[') {
    const char* close = static_cast<const char*>(std::memchr(line.text, ']', static_cast<size_t>(line.length)));
    result.kind = LineKind::section;
    result.name = trimmed(line.text + 1, close != nullptr ? close : stop);
    return result;
  }
  const char* equals = static_cast<const char*>(std::memchr(line.text, '=', static_cast<size_t>(line.length)));
  if (equals == nullptr) return result;  // a line without '=' is no key
  result.kind = LineKind::key;
  result.name = trimmed(line.text, equals);
  Span value = trimmed(equals + 1, stop);
  if (value.length >= 2 && (value.text[0] == '"' || value.text[0] == '\'') &&
      value.text[value.length - 1] == value.text[0]) {
    value.text += 1;
    value.length -= 2;
  }
  result.value = value;
  return result;
}

// Calls visit for every line, with CR LF, CR and LF all ending lines; stops when visit says so.
template <typename Visit>
void forEachLine(const char* data, long size, Visit visit) {
  const char* p = data;
  const char* end = data + size;
  while (p < end) {
    const char* q = p;
    while (q < end && *q != '\r' && *q != '\n') ++q;
    if (!visit(classify(p, q))) return;
    if (q < end && *q == '\r' && q + 1 < end && q[1] == '\n') ++q;
    p = q + 1;
  }
}

// Copies a value: at most size - 1 characters, then NUL; returns the characters copied.
int copyValue(char* buffer, int size, const char* text, int length) {
  int n = length < size - 1 ? length : size - 1;
  if (n > 0) std::memmove(buffer, text, static_cast<size_t>(n));
  buffer[n] = 0;
  return n;
}

// A list of NUL-ended names with a final NUL; when it does not fit, the last name is cut so that the
// double NUL still fits, and the result is size - 2.
struct ListWriter {
  char* buffer;
  int size;
  int used;
  bool full;
};

void listAdd(ListWriter& list, Span name) {
  if (list.full) return;
  if (list.used + name.length + 2 > list.size) {
    int room = list.size - 2 - list.used;
    if (room > 0) {
      std::memcpy(list.buffer + list.used, name.text, static_cast<size_t>(room));
      list.used += room;
    }
    list.full = true;
    return;
  }
  std::memcpy(list.buffer + list.used, name.text, static_cast<size_t>(name.length));
  list.used += name.length;
  list.buffer[list.used++] = 0;
}

int listFinish(ListWriter& list) {
  if (list.size == 1) {
    list.buffer[0] = 0;
    return 0;
  }
  if (list.full) {
    // A name that fitted with its own NUL may leave no room for the final one: it loses a character.
    if (list.used > list.size - 2) list.used = list.size - 2;
    list.buffer[list.used] = 0;
    list.buffer[list.used + 1] = 0;
    return list.size - 2;
  }
  list.buffer[list.used] = 0;
  if (list.used == 0 && list.size >= 2) list.buffer[1] = 0;
  return list.used;
}

// Reads the whole file named by a DOS path; null when it cannot be read.
char* readSettingsFile(const char* dosPath, long* size) {
  HFILE file = _lopen(dosPath, OF_READ);
  if (file == HFILE_ERROR) return nullptr;
  LONG length = _llseek(file, 0, 2);
  if (length < 0 || _llseek(file, 0, 0) != 0) {
    _lclose(file);
    return nullptr;
  }
  long want = length < profileFileLimitBytes ? length : profileFileLimitBytes;
  char* data = static_cast<char*>(std::malloc(static_cast<size_t>(want) + 1));
  if (data == nullptr) {
    _lclose(file);
    return nullptr;
  }
  UINT got = want > 0 ? _lread(file, data, static_cast<UINT>(want)) : 0;
  _lclose(file);
  if (got == static_cast<UINT>(HFILE_ERROR)) {
    std::free(data);
    return nullptr;
  }
  *size = static_cast<long>(got);
  return data;
}

bool isBareName(const char* name) {
  for (const char* p = name; *p != 0; ++p) {
    if (*p == '\\' || *p == '/' || *p == ':') return false;
  }
  return true;
}

}  // namespace

int GetPrivateProfileString(const char* section, const char* key, const char* defaultValue, char* buffer, int size,
                            const char* fileName) {
  if (buffer == nullptr || size <= 0) return 0;
  // The default loses its trailing blanks.
  const char* def = defaultValue != nullptr ? defaultValue : "";
  int defLength = static_cast<int>(std::strlen(def));
  while (defLength > 0 && isBlank(def[defLength - 1])) --defLength;

  char path[profilePathBytes];
  long fileSize = 0;
  char* data = nullptr;
  if (fileName != nullptr && fileName[0] != 0) {
    if (isBareName(fileName)) {
      std::strcpy(path, "C:\\WINDOWS\\");
      std::strncat(path, fileName, sizeof path - std::strlen(path) - 1);
    } else {
      std::strncpy(path, fileName, sizeof path - 1);
      path[sizeof path - 1] = 0;
    }
    data = readSettingsFile(path, &fileSize);
  }
  if (data == nullptr) return copyValue(buffer, size, def, defLength);

  int result = -1;
  if (section == nullptr) {
    // Every section name, the first of duplicates only.
    ListWriter list{buffer, size, 0, false};
    const char* seenFrom = data;
    forEachLine(data, fileSize, [&](const Line& line) {
      if (line.kind != LineKind::section) return true;
      bool earlier = false;
      forEachLine(seenFrom, line.begin - seenFrom, [&](const Line& before) {
        if (before.kind == LineKind::section && sameSpan(before.name, line.name)) earlier = true;
        return !earlier;
      });
      if (!earlier) listAdd(list, line.name);
      return true;
    });
    result = listFinish(list);
  } else if (section[0] != 0) {
    bool inSection = false;
    bool sectionSeen = false;
    bool done = false;
    ListWriter list{buffer, size, 0, false};
    const char* sectionStart = nullptr;
    forEachLine(data, fileSize, [&](const Line& line) {
      if (line.kind == LineKind::section) {
        if (inSection) {  // the first section of that name ends here; later duplicates are ignored
          done = true;
          return false;
        }
        if (sameName(line.name, section)) {
          inSection = true;
          sectionSeen = true;
          sectionStart = line.end;
        }
        return true;
      }
      if (!inSection || line.kind != LineKind::key) return true;
      if (key == nullptr) {
        bool earlier = false;
        forEachLine(sectionStart, line.begin - sectionStart, [&](const Line& before) {
          if (before.kind == LineKind::key && sameSpan(before.name, line.name)) earlier = true;
          return !earlier;
        });
        if (!earlier) listAdd(list, line.name);
        return true;
      }
      if (key[0] != 0 && sameName(line.name, key)) {
        result = copyValue(buffer, size, line.value.text, line.value.length);
        done = true;
        return false;
      }
      return true;
    });
    (void)done;
    if (key == nullptr && sectionSeen) result = listFinish(list);
  }
  std::free(data);
  if (result < 0) return copyValue(buffer, size, def, defLength);
  return result;
}
