// Small databases, recordings and settings made by the tests themselves, in the test's own drive C:.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "common/shorttext.h"

struct FixturePiece {
  std::string name;  // as stored in the index (may hold small letters on purpose)
  int size;          // sample bytes
};

// Host path of a name under drive C: ("verbia/som/difones/X.IND").
std::string hostPathOnC(const std::string& relative);
void writeHostFile(const std::string& hostPath, const std::vector<uint8_t>& bytes);
void removeHostFile(const std::string& hostPath);
// VERBIA.INI in C:\WINDOWS with exactly these lines: writeSettings of the test support.
#include "tests/support/support.h"

// The raw index bytes of these pieces in the order given (records are not sorted here).
std::vector<uint8_t> indexBytes(const std::vector<FixturePiece>& pieces);
// A database base (.IND and .DIF) in C:\verbia\som\difones (the letters folder is made too), pieces sorted by name,
// each piece's samples all equal to pieceValue(i) of its place in the sorted order.
void writeDatabase(const std::string& base, std::vector<FixturePiece> pieces);
uint8_t pieceValue(int sortedIndex);
// A recording C:\verbia\som\letras\NAME.wav: a 44-byte header, then samples of the given value.
void writeRecording(const std::string& name, int samples, uint8_t value);
// Empty rules and exceptions files beside the database, so that loadSpeechData can succeed.
void writeRulesAndExceptions();

// Everything the synthesiser flushed since the last reset.
struct CapturedSound {
  std::vector<int> flushLengths;
  std::vector<uint8_t> samples;
};
CapturedSound& capturedSound();
void captureFlushes();  // installs the capturing sink and clears what was captured
