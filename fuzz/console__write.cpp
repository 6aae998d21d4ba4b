// Any bytes written to the console, with cursor moves between them: the cursor stays on the screen and
// the screen the user sees always shows the cells.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "console/console.h"
#include "console/consoleinternal.h"
#include "fuzz/fuzzfolder.h"
#include "hosts/sim/sim.h"
#include "platform/host.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // A data folder of the fuzzer's own, so that no user's settings colour the run.
  makeFuzzDataFolder("console");
  if (!platformStart(&simHost)) std::abort();
  initConsole();
  return 0;
}

static void checkScreen() {
  if (cursorColumn() < 1 || cursorColumn() > consoleColumns || cursorRow() < 1 || cursorRow() > consoleRows) {
    std::abort();
  }
  for (int row = 1; row <= consoleRows; ++row) {
    for (int column = 1; column <= consoleColumns; ++column) {
      if (simScreenChar(column, row) != consoleCharAt(column, row)) std::abort();
      if (simScreenBackground(column, row) != paletteColour(consoleAttributeAt(column, row) >> 4)) std::abort();
    }
  }
}

// Input: chunks of [column, row, length, bytes...]; each chunk moves the cursor and writes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  clearConsole();
  size_t at = 0;
  while (at + 3 <= size) {
    int16_t column = static_cast<int16_t>(static_cast<int8_t>(data[at]));
    int16_t row = static_cast<int16_t>(static_cast<int8_t>(data[at + 1]));
    size_t length = data[at + 2];
    at += 3;
    if (length > size - at) length = size - at;
    if (column != 0 || row != 0) moveCursor(column, row);
    writeConsole(reinterpret_cast<const char*>(data + at), static_cast<uint16_t>(length));
    at += length;
    checkScreen();
  }
  return 0;
}
