#include "common/files.h"

#include <cstring>

#include "common/programend.h"

static struct {
  StandardStreams streams{};
} fileLayer;

void fileLayerName(const ShortText& name, char out[fileNameLimit + 1]) {
  int n = name.length < fileNameLimit ? name.length : fileNameLimit;
  std::memcpy(out, name.chars, static_cast<size_t>(n));
  out[n] = 0;
  AnsiToOem(out, out);
}

HFILE openFileForReading(const ShortText& name) {
  char path[fileNameLimit + 1];
  fileLayerName(name, path);
  if (path[0] == 0) return HFILE_ERROR;  // binary reads of the standard input are not offered
  return _lopen(path, OF_READ);
}

HFILE createFile(const ShortText& name) {
  char path[fileNameLimit + 1];
  fileLayerName(name, path);
  if (path[0] == 0) return HFILE_ERROR;
  return _lcreat(path, 0);
}

int32_t fileSize(HFILE file) {
  LONG here = _llseek(file, 0, 1);
  if (here < 0) return -1;
  LONG end = _llseek(file, 0, 2);
  _llseek(file, here, 0);
  return end;
}

void bindStandardStreams(const StandardStreams& streams) { fileLayer.streams = streams; }

bool openTextForReading(TextFile& file, const ShortText& name) {
  file = TextFile{};
  char path[fileNameLimit + 1];
  fileLayerName(name, path);
  if (path[0] == 0) {
    file.standard = true;
    return fileLayer.streams.readLine != nullptr;
  }
  file.handle = _lopen(path, OF_READ);
  return file.handle != HFILE_ERROR;
}

bool createText(TextFile& file, const ShortText& name) {
  file = TextFile{};
  file.writing = true;
  char path[fileNameLimit + 1];
  fileLayerName(name, path);
  if (path[0] == 0) {
    file.standard = true;
    return fileLayer.streams.write != nullptr;
  }
  file.handle = _lcreat(path, 0);
  return file.handle != HFILE_ERROR;
}

// Makes at least one byte available unless the file is at its physical end.
static bool fillBuffer(TextFile& file) {
  if (file.bufferStart < file.bufferEnd) return true;
  if (file.atEnd) return false;
  UINT got = _lread(file.handle, file.buffer, textFileBufferBytes);
  if (got == static_cast<UINT>(HFILE_ERROR)) fatalRuntimeError(errorDiskRead, "readTextLine");
  file.bufferStart = 0;
  file.bufferEnd = static_cast<int>(got);
  if (got == 0) file.atEnd = true;
  return got > 0;
}

static int peekByte(TextFile& file) {
  if (!fillBuffer(file)) return -1;
  uint8_t c = file.buffer[file.bufferStart];
  if (c == 26) {
    file.atEnd = true;
    file.bufferStart = file.bufferEnd = 0;
    return -1;
  }
  return c;
}

bool textAtEnd(TextFile& file) {
  if (file.standard) return false;
  return peekByte(file) < 0;
}

ShortText readTextLine(TextFile& file) {
  if (file.standard) return fileLayer.streams.readLine();
  ShortText line;
  int length = 0;
  for (;;) {
    if (!fillBuffer(file)) break;
    const uint8_t* start = file.buffer + file.bufferStart;
    size_t available = static_cast<size_t>(file.bufferEnd - file.bufferStart);
    // The line's bytes in this buffer end at the first CR or Ctrl-Z.
    const void* cr = std::memchr(start, 13, available);
    size_t span = cr != nullptr ? static_cast<size_t>(static_cast<const uint8_t*>(cr) - start) : available;
    const void* eof = std::memchr(start, 26, span);
    if (eof != nullptr) span = static_cast<size_t>(static_cast<const uint8_t*>(eof) - start);
    size_t room = static_cast<size_t>(shortTextCapacity - length);
    size_t kept = span < room ? span : room;
    std::memcpy(line.chars + length, start, kept);
    length += static_cast<int>(kept);
    file.bufferStart += static_cast<int>(span);
    if (eof != nullptr) {
      file.atEnd = true;
      file.bufferStart = file.bufferEnd = 0;
      break;
    }
    if (cr != nullptr) {
      ++file.bufferStart;
      if (peekByte(file) == 10) ++file.bufferStart;
      break;
    }
  }
  line.length = static_cast<uint8_t>(length);
  line.chars[length] = 0;
  return line;
}

static void flushWrites(TextFile& file) {
  if (file.bufferEnd == 0) return;
  UINT put = _lwrite(file.handle, file.buffer, static_cast<UINT>(file.bufferEnd));
  if (put != static_cast<UINT>(file.bufferEnd)) fatalRuntimeError(errorDiskWrite, "writeTextTo");
  file.bufferEnd = 0;
}

static void writeBytes(TextFile& file, const char* bytes, int count) {
  if (file.standard) {
    if (fileLayer.streams.write != nullptr) fileLayer.streams.write(bytes, count);
    return;
  }
  while (count > 0) {
    int room = textFileBufferBytes - file.bufferEnd;
    int n = count < room ? count : room;
    std::memcpy(file.buffer + file.bufferEnd, bytes, static_cast<size_t>(n));
    file.bufferEnd += n;
    bytes += n;
    count -= n;
    if (file.bufferEnd == textFileBufferBytes) flushWrites(file);
  }
}

void writeTextTo(TextFile& file, const ShortText& text) { writeBytes(file, text.chars, text.length); }

void writeLineTo(TextFile& file, const ShortText& text) {
  writeBytes(file, text.chars, text.length);
  writeBytes(file, "\r\n", 2);
}

void closeText(TextFile& file) {
  if (file.standard) {
    file = TextFile{};
    return;
  }
  if (file.handle == HFILE_ERROR) return;
  if (file.writing) flushWrites(file);
  HFILE handle = file.handle;
  file.handle = HFILE_ERROR;
  if (_lclose(handle) != 0) fatalRuntimeError(file.writing ? errorDiskWrite : errorDiskRead, "closeText");
}
