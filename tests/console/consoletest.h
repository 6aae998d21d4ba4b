// What the console's tests share: a fixture that starts each test from a fresh platform, sim host and
// console, and helpers to write, to read keys and to compare the drawn screen with the cells.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console.h"
#include "console/consoleinternal.h"
#include "hosts/sim/sim.h"
#include "tests/support/support.h"

class ConsoleTest : public testing::Test {
 protected:
  void SetUp() override {
    resetPlatformAndSim();
    resetConsoleForTest();
    initConsole();
  }
};

inline void writeBytes(const std::string& bytes) { writeConsole(bytes.data(), static_cast<uint16_t>(bytes.size())); }

// A row of the console's own character cells, trailing blanks cut.
inline std::string cellRow(int row) {
  std::string text;
  for (int column = 1; column <= consoleColumns; ++column) text += static_cast<char>(consoleCharAt(column, row));
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// The screen the user sees must be the cells: every character and both colours of every cell.
inline void expectScreenShowsCells() {
  int mismatches = 0;
  for (int row = 1; row <= consoleRows; ++row) {
    for (int column = 1; column <= consoleColumns; ++column) {
      uint8_t attribute = consoleAttributeAt(column, row);
      bool same =
          simScreenChar(column, row) == consoleCharAt(column, row) &&
          simScreenBackground(column, row) == paletteColour(attribute >> 4) &&
          (consoleCharAt(column, row) == ' ' || simScreenForeground(column, row) == paletteColour(attribute & 0x0F));
      if (!same && ++mismatches <= 3) {
        ADD_FAILURE() << "screen differs from the cells at column " << column << ", row " << row << ": shows '"
                      << static_cast<char>(simScreenChar(column, row)) << "', cell holds '"
                      << static_cast<char>(consoleCharAt(column, row)) << "'";
      }
    }
  }
}

// Lets the scripted keys arrive, one a millisecond, during a delay (which dispatches every message),
// then takes every byte queued.
inline std::vector<int> keysAfterScript(const std::string& script) {
  std::string timed = "pace 1\n";
  size_t start = 0;
  while (start < script.size()) {
    size_t end = script.find('\n', start);
    if (end == std::string::npos) end = script.size();
    timed += "wait 1\n" + script.substr(start, end - start) + "\n";
    start = end + 1;
  }
  loadScript(timed);
  delayMs(1000);
  EXPECT_EQ(simPendingEvents(), 0) << "the delay ended before the script";
  std::vector<int> codes;
  while (queuedKeyCount() > 0) codes.push_back(readKey());
  return codes;
}
