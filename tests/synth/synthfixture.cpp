/*
 * Builds the speech files a load needs and collects what the synthesiser hands over. Index and
 * data are both made from one sorted list, so a record's offset is the sum of the sizes before it,
 * and each sample's value tells which piece it came from. The capture is one object for the whole
 * process, so a test has to clear it before it counts.
 */
#include "tests/synth/synthfixture.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include <gtest/gtest.h>

#include "platform/host.h"
#include "synth/synth.h"

std::string hostPathOnC(const std::string& relative) { return testDriveCPath(relative); }

void writeHostFile(const std::string& hostPath, const std::vector<uint8_t>& bytes) {
  // The conversion to a string picks the other overload, which does the writing; passing the
  // vector on would call this function again.
  EXPECT_TRUE(writeHostFile(hostPath, std::string(bytes.begin(), bytes.end()))) << hostPath;
}

void removeHostFile(const std::string& hostPath) { std::filesystem::remove(hostPath); }

std::vector<uint8_t> indexBytes(const std::vector<FixturePiece>& pieces) {
  std::vector<uint8_t> out;
  uint32_t offset = 0;
  for (const FixturePiece& p : pieces) {
    // Starts as zeros, so a name shorter than eight characters is padded. Numbers go low byte
    // first: a size of 300 is stored as 44, 1.
    uint8_t record[diphoneRecordBytes] = {};
    record[0] = static_cast<uint8_t>(p.name.size());
    for (size_t i = 0; i < p.name.size() && i < 8; ++i) record[1 + i] = static_cast<uint8_t>(p.name[i]);
    record[9] = static_cast<uint8_t>(p.size & 0xFF);
    record[10] = static_cast<uint8_t>((p.size >> 8) & 0xFF);
    for (int b = 0; b < 4; ++b) record[11 + b] = static_cast<uint8_t>((offset >> (8 * b)) & 0xFF);
    out.insert(out.end(), record, record + diphoneRecordBytes);
    offset += static_cast<uint32_t>(p.size);
  }
  return out;
}

// Values run from 1 to 250 and then repeat: place 250 gives 1 again, so only pieces fewer than 250
// places apart are sure to differ.
uint8_t pieceValue(int sortedIndex) { return static_cast<uint8_t>(1 + sortedIndex % 250); }

void writeDatabase(const std::string& base, std::vector<FixturePiece> pieces) {
  // A load needs the letters folder too, whether or not it holds recordings.
  std::filesystem::create_directories(hostPathOnC("verbia/som/letras"));
  // Byte order, as the binary search needs it: "$" before "_", capitals before small letters. The
  // list is a copy, so the caller's order stays.
  std::sort(pieces.begin(), pieces.end(), [](const FixturePiece& a, const FixturePiece& b) { return a.name < b.name; });
  std::vector<uint8_t> data;
  for (size_t i = 0; i < pieces.size(); ++i) {
    data.insert(data.end(), static_cast<size_t>(pieces[i].size), pieceValue(static_cast<int>(i)));
  }
  writeHostFile(hostPathOnC("verbia/som/difones/" + base + ".IND"), indexBytes(pieces));
  writeHostFile(hostPathOnC("verbia/som/difones/" + base + ".DIF"), data);
}

void writeRecording(const std::string& name, int samples, uint8_t value) {
  // Made whole at once: growing the vector by the samples makes g++ 12 at -O3 warn falsely of bounds.
  std::vector<uint8_t> bytes(44 + static_cast<size_t>(samples), value);
  std::fill_n(bytes.begin(), 44, 0);
  writeHostFile(hostPathOnC("verbia/som/letras/" + name + ".wav"), bytes);
}

void writeRulesAndExceptions() {
  writeDriveCFile("verbia/som/difones/regras.rgr", "");
  writeDriveCFile("verbia/som/difones/portug.exc", "");
}

CapturedSound& capturedSound() {
  static CapturedSound captured;
  return captured;
}

static void captureSink(uint8_t* samples, uint16_t length) {
  capturedSound().flushLengths.push_back(length);
  // Copied at once, since the block is filled again after a flush.
  capturedSound().samples.insert(capturedSound().samples.end(), samples, samples + length);
}

void captureFlushes() {
  capturedSound() = CapturedSound{};
  setSampleSink(captureSink);
}
