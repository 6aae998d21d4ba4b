// Shared by the fuzz targets that speak: a data folder of their own with a small database, empty rules
// and a few recordings made here, the platform on the sim host, and the subsystems started as the
// program starts them. Included by one fuzz target each, so everything here is static.
#pragma once
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "console/console.h"
#include "fuzz/fuzzfolder.h"
#include "hosts/sim/sim.h"
#include "platform/host.h"
#include "sound/sound.h"
#include "synth/synth.h"
#include "translator/translator.h"

namespace fuzzvoice {

void writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) std::abort();
  if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

// Sorted names, sizes chosen to exercise the cut (shorter and longer than it) and a long piece.
void writeDatabase(const std::string& folder) {
  const struct {
    const char* name;
    int size;
  } pieces[] = {{"$A", 900},   {"$ACIRC", 1500}, {"$AW", 1200},     {"$AWTIL", 1300}, {"$B", 300},
                {"$K", 200},   {"$KA", 1600},    {"$KACIRC", 1700}, {"$KAZA", 40000}, {"$NN", 800},
                {"$RA", 1000}, {"$RR", 700},     {"$S", 600},       {"$ZA", 1100}};
  std::vector<uint8_t> index, data;
  for (const auto& p : pieces) {
    uint8_t r[diphoneRecordBytes] = {};
    size_t length = std::char_traits<char>::length(p.name);
    r[0] = static_cast<uint8_t>(length);
    for (size_t i = 0; i < length; ++i) r[1 + i] = static_cast<uint8_t>(p.name[i]);
    r[9] = static_cast<uint8_t>(p.size & 0xFF);
    r[10] = static_cast<uint8_t>(p.size >> 8);
    uint32_t offset = static_cast<uint32_t>(data.size());
    for (int b = 0; b < 4; ++b) r[11 + b] = static_cast<uint8_t>(offset >> (8 * b));
    index.insert(index.end(), r, r + diphoneRecordBytes);
    for (int i = 0; i < p.size; ++i) data.push_back(static_cast<uint8_t>(128 + (i % 50) - 25));
  }
  writeFile(folder + "/DIFONES2.IND", index);
  writeFile(folder + "/DIFONES2.DIF", data);
  writeFile(folder + "/regras.rgr", {});
  writeFile(folder + "/portug.exc", {});
}

}  // namespace fuzzvoice

// Makes the folder and the voice, starts the platform and the subsystems, loads the speech data; the
// drive C: root is returned for targets that add recordings of their own.
static std::string startFuzzVoice(const char* name) {
  using namespace fuzzvoice;

  makeFuzzDataFolder(name);
  // The virtual clock runs on across inputs; its limit on one run must not end a long fuzzing session.
  setenv("VERBIA_SIM_TIME_LIMIT_MS", "1000000000000000", 1);
  if (!platformStart(&simHost)) std::abort();
  std::string root = platformHost()->driveCRoot();
  std::filesystem::create_directories(root + "/verbia/som/letras");
  std::filesystem::create_directories(root + "/verbia/som/difones");
  writeDatabase(root + "/verbia/som/difones");
  std::vector<uint8_t> recording(44 + 500, 140);
  writeFile(root + "/verbia/som/letras/_98.wav", recording);
  writeFile(root + "/verbia/som/letras/_44.wav", std::vector<uint8_t>(20, 0));  // shorter than a header
  initConsole();
  resetSoundDefaults();
  resetTranslatorDefaults();
  resetSynthDefaults();
  createConsoleWindow();
  if (loadSpeechData() != 0) std::abort();
  return root;
}
