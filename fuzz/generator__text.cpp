// The conversion's text reader on arbitrary bytes: it decides between UTF-8 and Latin-1 while it reads
// whole buffers, and its page must be, byte for byte, the one the plain model of
// tests/support/conversionmodel.h works out character by character. The first byte of the input picks
// <br> or not and a run of plain letters put before the rest, so that the first byte above 127, a
// character cut in two and a Ctrl-Z fall on the edges of the look-ahead and of the read buffer too.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "common/files.h"
#include "fuzz/fuzzfolder.h"
#include "generator/dialogue.h"
#include "hosts/sim/sim.h"
#include "platform/host.h"
#include "tests/support/conversionmodel.h"

namespace {

std::string textPath, pagePath;
TextFile input, output;

// Letters before the input's own bytes: none, or just short of or past an edge of a read.
constexpr size_t paddings[] = {0, 0, 0, 1, 65536 - 2, 65536 + 1, textFileBufferBytes - 1, textFileBufferBytes + 3};

bool writeHostFile(const std::string& path, const std::string& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

std::string readHostFile(const std::string& path) {
  std::string bytes;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) std::abort();
  char chunk[65536];
  size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, f)) > 0) bytes.append(chunk, got);
  std::fclose(f);
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  makeFuzzDataFolder("text");
  if (!platformStart(&simHost)) std::abort();
  std::string root = platformHost()->driveCRoot();
  std::filesystem::create_directories(root);
  textPath = root + "/TEXTO.TXT";
  pagePath = root + "/SAIDA.HTM";
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  bool lineBreaks = (data[0] & 1) != 0;
  std::string text(paddings[(data[0] >> 1) % (sizeof paddings / sizeof paddings[0])], 'a');
  text.append(reinterpret_cast<const char*>(data + 1), size - 1);
  if (!writeHostFile(textPath, text)) std::abort();
  if (!openTextForReading(input, shortText("C:\\TEXTO.TXT")) || !createText(output, shortText("C:\\SAIDA.HTM"))) {
    std::abort();
  }
  convertText(input, output, lineBreaks);
  closeText(input);
  closeText(output);
  std::string page = readHostFile(pagePath);
  // The model is slow on purpose: of the letters before the input's bytes it is given one, which opens
  // the first line and keeps a byte-order mark from being first as all of them would; the others come
  // out as they are.
  size_t padding = text.size() - (size - 1);
  std::string expected = padding == 0 ? "" : std::string(padding - 1, 'a');
  expected +=
      conversionmodel::convertedLines(text.substr(padding == 0 ? 0 : padding - 1), lineBreaks ? "<br>\r\n" : "\r\n");
  if (page != expected) {
    size_t at = 0;
    while (at < page.size() && at < expected.size() && page[at] == expected[at]) ++at;
    std::fprintf(stderr, "the page differs from the model's at byte %zu (%zu bytes, the model's %zu)\n", at,
                 page.size(), expected.size());
    std::abort();
  }
  return 0;
}
