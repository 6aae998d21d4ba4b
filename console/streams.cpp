// The standard streams on the console: a 128-byte buffer each way. Output is flushed at the end of
// every write statement (and whenever the buffer fills), then messages are pumped once; input takes
// one line typed with echo.
#include <cstring>

#include "console/consoleinternal.h"

constexpr int streamBufferBytes = 128;

static struct {
  char output[streamBufferBytes] = {};
  int outputCount = 0;
} streams;

static void flushOutput() {
  if (streams.outputCount == 0) return;
  uint16_t count = static_cast<uint16_t>(streams.outputCount);
  streams.outputCount = 0;
  writeConsole(streams.output, count);
  pumpMessages();
}

static void bufferOutput(const char* bytes, int count) {
  while (count > 0) {
    int room = streamBufferBytes - streams.outputCount;
    int n = count < room ? count : room;
    std::memcpy(streams.output + streams.outputCount, bytes, static_cast<size_t>(n));
    streams.outputCount += n;
    bytes += n;
    count -= n;
    if (streams.outputCount == streamBufferBytes) flushOutput();
  }
}

void consoleStreamWrite(const char* bytes, int count) {
  if (bytes != nullptr && count > 0) bufferOutput(bytes, count);
  flushOutput();
}

ShortText consoleStreamReadLine() {
  char line[streamBufferBytes];
  uint16_t count = readConsoleLine(line, streamBufferBytes);
  // The line end CR LF is the stream's, not the line's.
  return shortText(line, count >= 2 ? count - 2u : 0u);
}

void writeText(const ShortText& text) { consoleStreamWrite(text.chars, text.length); }

void writeText(const char* cString) {
  consoleStreamWrite(cString, cString != nullptr ? static_cast<int>(std::strlen(cString)) : 0);
}

void writeLine(const ShortText& text) {
  bufferOutput(text.chars, text.length);
  bufferOutput("\r\n", 2);
  flushOutput();
}

void writeLine(const char* cString) {
  if (cString != nullptr) bufferOutput(cString, static_cast<int>(std::strlen(cString)));
  bufferOutput("\r\n", 2);
  flushOutput();
}

void writeLine() { writeLine(""); }

ShortText readLine() { return consoleStreamReadLine(); }

void resetStreamsForTest() { streams.outputCount = 0; }
