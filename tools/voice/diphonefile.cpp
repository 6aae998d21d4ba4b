/*
 * Stores a set of named sound pieces as two files and reads them back: base.IND holds fixed-size
 * records of name, length and offset, and base.DIF holds the samples end to end. The writer sorts
 * the pieces by name, so index and data share that order. A reader loads the index first, then
 * passes one of its entries back to fetch that piece's samples.
 */
#include "tools/voice/diphonefile.h"

#include <algorithm>
#include <cstdio>

#include "tools/voice/voiceunits.h"

namespace {
// Well inside the 65535 that the record's two size bytes can hold.
constexpr size_t largestPieceSamples = 32767;
}

// Sorts the caller's vector in place. The checks all come before the files are opened, so a
// rejected set leaves an existing database untouched; a failed write can leave partial files.
DiphoneFileResult writeDiphoneDatabase(const std::string& base, std::vector<DiphonePiece>& pieces) {
  for (const DiphonePiece& p : pieces) {
    if (p.name.empty() || p.name.size() > diphoneNameBytes || p.samples.size() > largestPieceSamples)
      return diphoneBadPiece;
    for (char c : p.name)
      if (c >= 'a' && c <= 'z') return diphoneBadPiece;  // lookups capitalise, so it could never be found
  }
  if (pieces.size() > largestDiphoneCount) return diphoneTooMany;
  std::sort(pieces.begin(), pieces.end(), [](const DiphonePiece& a, const DiphonePiece& b) { return a.name < b.name; });
  // Sorting has put equal names side by side, so comparing neighbours finds every duplicate.
  for (size_t i = 1; i < pieces.size(); ++i)
    if (pieces[i].name == pieces[i - 1].name) return diphoneDuplicate;
  std::FILE* ind = std::fopen((base + ".IND").c_str(), "wb");
  std::FILE* dif = std::fopen((base + ".DIF").c_str(), "wb");
  bool ok = ind != nullptr && dif != nullptr;
  uint32_t offset = 0;
  for (size_t i = 0; ok && i < pieces.size(); ++i) {
    const DiphonePiece& p = pieces[i];
    uint8_t record[diphoneRecordBytes] = {};
    record[0] = static_cast<uint8_t>(p.name.size());
    std::copy(p.name.begin(), p.name.end(), record + 1);
    uint32_t size = static_cast<uint32_t>(p.samples.size());
    record[9] = static_cast<uint8_t>(size);
    record[10] = static_cast<uint8_t>(size >> 8);
    // Low byte first, like the size. Pieces of 300, 500 and 200 samples get offsets 0, 300 and
    // 800.
    for (int b = 0; b < 4; ++b) record[11 + b] = static_cast<uint8_t>(offset >> (8 * b));
    ok = std::fwrite(record, 1, sizeof record, ind) == sizeof record &&
         (size == 0 || std::fwrite(p.samples.data(), 1, size, dif) == size);
    offset += size;
  }
  // Buffered bytes may reach the disk only at fclose, so its failure counts as a failed write.
  if (ind != nullptr && std::fclose(ind) != 0) ok = false;
  if (dif != nullptr && std::fclose(dif) != 0) ok = false;
  return ok ? diphoneOk : diphoneWriteFailed;
}

DiphoneFileResult readDiphoneIndex(const std::string& base, std::vector<DiphoneEntry>& entries, size_t& dataBytes) {
  entries.clear();
  dataBytes = 0;
  std::FILE* ind = std::fopen((base + ".IND").c_str(), "rb");
  if (ind == nullptr) return diphoneReadFailed;
  uint8_t r[diphoneRecordBytes];
  // An incomplete record at the end is dropped without an error.
  while (std::fread(r, 1, sizeof r, ind) == sizeof r) {
    DiphoneEntry e;
    // A damaged length byte cannot make the name run past its field.
    size_t length = std::min<size_t>(r[0], diphoneNameBytes);
    e.name.assign(reinterpret_cast<const char*>(r + 1), length);
    e.size = static_cast<uint16_t>(r[9] | (r[10] << 8));
    e.offset = static_cast<uint32_t>(r[11]) | (static_cast<uint32_t>(r[12]) << 8) |
               (static_cast<uint32_t>(r[13]) << 16) | (static_cast<uint32_t>(r[14]) << 24);
    entries.push_back(e);
  }
  std::fclose(ind);
  std::FILE* dif = std::fopen((base + ".DIF").c_str(), "rb");
  if (dif == nullptr) return diphoneReadFailed;
  std::fseek(dif, 0, SEEK_END);
  long size = std::ftell(dif);
  std::fclose(dif);
  if (size < 0) return diphoneReadFailed;
  dataBytes = static_cast<size_t>(size);
  return diphoneOk;
}

// On failure samples still has entry.size elements, so only the result tells whether they were
// read.
bool readDiphoneSamples(const std::string& base, const DiphoneEntry& entry, std::vector<uint8_t>& samples) {
  samples.assign(entry.size, 0);
  std::FILE* dif = std::fopen((base + ".DIF").c_str(), "rb");
  if (dif == nullptr) return false;
  bool ok = std::fseek(dif, static_cast<long>(entry.offset), SEEK_SET) == 0 &&
            std::fread(samples.data(), 1, samples.size(), dif) == samples.size();
  std::fclose(dif);
  return ok;
}
