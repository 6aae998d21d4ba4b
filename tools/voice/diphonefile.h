// The diphone database files: an index (.IND) of 15-byte records sorted by name (length byte, 8 name
// bytes, 16-bit size, 32-bit offset, little-endian) and the samples (.DIF), 8-bit unsigned mono 11025.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct DiphonePiece {
  std::string name;              // capitals, at most 8 bytes
  std::vector<uint8_t> samples;  // fewer than 32768: the synthesiser's room check is 16-bit signed
};
struct DiphoneEntry {
  std::string name;
  uint16_t size;
  uint32_t offset;
};

enum DiphoneFileResult : uint8_t {
  diphoneOk,
  diphoneBadPiece,
  diphoneTooMany,
  diphoneDuplicate,
  diphoneWriteFailed,
  diphoneReadFailed
};

// Sorts the pieces by name (bytes; a name that begins a longer one first) and writes base.IND and
// base.DIF; diphoneBadPiece for a name that is empty, longer than 8 bytes or holds small letters, or a
// piece of 32768 samples or more.
DiphoneFileResult writeDiphoneDatabase(const std::string& base, std::vector<DiphonePiece>& pieces);
// Reads base.IND whole (bytes after the last whole record are ignored) and the size of base.DIF.
DiphoneFileResult readDiphoneIndex(const std::string& base, std::vector<DiphoneEntry>& entries, size_t& dataBytes);
// Reads one piece's samples from base.DIF.
bool readDiphoneSamples(const std::string& base, const DiphoneEntry& entry, std::vector<uint8_t>& samples);
