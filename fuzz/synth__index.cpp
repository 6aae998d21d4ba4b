// Arbitrary bytes as a diphone index file: the load, then lookups of every record's own name, of
// names cut from the input, and of names around them.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "fuzz/fuzzfolder.h"
#include "hosts/sim/sim.h"
#include "platform/host.h"
#include "synth/synth.h"

namespace {

std::string indexPath;

// Opening with "wb" empties the file first, so nothing of a longer earlier input remains behind a
// shorter one.
void writeFile(const std::string& path, const uint8_t* data, size_t size) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) std::abort();
  if (size > 0) std::fwrite(data, 1, size, f);
  std::fclose(f);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  makeFuzzDataFolder("index");
  if (!platformStart(&simHost)) std::abort();
  std::string root = platformHost()->driveCRoot();
  std::filesystem::create_directories(root + "/verbia/som/letras");
  std::filesystem::create_directories(root + "/verbia/som/difones");
  indexPath = root + "/verbia/som/difones/DIFONES2.IND";
  uint8_t data[16] = {};
  writeFile(root + "/verbia/som/difones/DIFONES2.DIF", data, sizeof data);
  resetSynthDefaults();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  writeFile(indexPath, data, size);
  if (loadDiphoneDatabase()) {
    int count = diphoneRecordCount();
    // The division rounds down, so a tail shorter than one record must not be counted.
    if (count != static_cast<int>(size / diphoneRecordBytes)) std::abort();
    DiphoneRecord record;
    for (int i = 0; i < count && i < 64; ++i) {
      const uint8_t* r = data + i * diphoneRecordBytes;
      // The length byte comes from the input and can be as high as 255; the clamp keeps the name
      // within the limit that the record allows.
      int length = r[0] > diphoneNameLimit ? diphoneNameLimit : r[0];
      ShortText name = shortText(reinterpret_cast<const char*>(r + 1), static_cast<size_t>(length));
      // A miss is accepted, because arbitrary bytes need not hold names in order or without
      // duplicates; only a found record has its length checked.
      if (findDiphone(name, record) && record.nameLength > diphoneNameLimit) std::abort();
      textAppendChar(name, '\xff');
      findDiphone(name, record);
    }
    // Names of 0 to 13 bytes, cut short at the input's end: with size 10, start 7 and a length of
    // 13, n becomes 10 - 7 - 1 = 2. The loop's condition keeps that subtraction from wrapping
    // below zero.
    for (size_t start = 0; start + 1 < size && start < 256; start += 7) {
      size_t n = (data[start] % 14) + 0;
      if (start + 1 + n > size) n = size - start - 1;
      findDiphone(shortText(reinterpret_cast<const char*>(data + start + 1), n), record);
    }
    // The empty name and a run of the highest byte value try both ends of the name order.
    findDiphone(shortText(""), record);
    findDiphone(shortText("\xff\xff\xff\xff\xff\xff\xff\xff"), record);
  } else if (size <= static_cast<size_t>(diphoneIndexLimitBytes)) {
    std::abort();  // every index that fits must load
  }
  // Runs after a refused load too, so that each input starts with no speech data held.
  freeSpeechData();
  return 0;
}
