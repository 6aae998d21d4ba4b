// The staged recordings: every file the program can ask for is there, in the one format its players
// read, holds speech of a plausible length, starts and ends without dead air, and all are equally loud.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "tools/voice/voicesignal.h"
#include "tools/voice/voicewav.h"

namespace {

// The trailing slash matters: paths such as "letras/_65.wav" are appended to this as they stand.
const std::string somDirectory = std::string(VERBIA_STAGE_DIR) + "/verbia/som/";

// The number words under the base names the number speaker forms from its words.
const char* const numberWords[] = {"_e",       "_zero",    "_um",      "_uma",     "_dois",    "_duas",    "_tres",
                                   "_quatro",  "_cinco",   "_seis",    "_sete",    "_oito",    "_nove",    "_dez",
                                   "_onze",    "_doze",    "_treze",   "_quatorz", "_quinze",  "_dezesse", "_dezeset",
                                   "_dezoito", "_dezenov", "_vinte",   "_trinta",  "_quarent", "_cinquen", "_sessent",
                                   "_setenta", "_oitenta", "_noventa", "_cem",     "_cento",   "_duzento", "_trezent",
                                   "_quatroc", "_quinhen", "_seiscen", "_setecen", "_oitocen", "_novecen", "_mil",
                                   "_milhao",  "_milhoes", "_bilhao",  "_bilhoes", "_trilhao", "_trilhoe"};
// These live under letras/ beside the number words, and "_zero" is in both lists. That one file is
// therefore checked under both kinds, and the tighter edge limits of a number word decide.
const char* const editorPromptsAndTimeWords[] = {"_zero", "_DEL", "_FALACI", "_FALDLG", "_VELOC", "_APFCPO", "_CPOAPA",
                                                 "_hora", "_horas", "_minuto", "_minutos",
                                                 // the message boxes and the final wait
                                                 "_ERREXEC", "_ERR2", "_ERR3", "_ERR100", "_ERR101", "_ERR103",
                                                 "_ERR203", "_ERRFIM", "_TECLENT", "_FIMPROG", "_FECHAR"};
const char* const generatorPrompts[] = {"NVSOMINI", "NVMSGINI", "NVQLNOME", "NVNOMINV", "NVQLARQ",
                                        "NVGERA",   "NVABORT",  "NVEXISTE", "NVMESMO"};

// The checks treat characters and prompts alike; numberKind is the one that selects different
// limits, for silence at the edges.
enum Kind { characterKind, promptKind, numberKind };
struct Expected {
  // Also the key into data/recordings.tsv, so it must match the table's first column exactly.
  std::string path;  // under som/
  Kind kind;
};

std::vector<Expected> expectedFiles() {
  std::vector<Expected> files;
  // The code is written in decimal without padding, from "_0.wav" to "_255.wav".
  for (int code = 0; code <= 255; ++code) files.push_back({"letras/_" + std::to_string(code) + ".wav", characterKind});
  for (const char* name : editorPromptsAndTimeWords)
    files.push_back({std::string("letras/") + name + ".wav", promptKind});
  for (const char* name : generatorPrompts) files.push_back({std::string("navora/") + name + ".wav", promptKind});
  for (const char* name : numberWords) files.push_back({std::string("letras/") + name + ".wav", numberKind});
  return files;
}

struct Loaded {
  WavCheck check;
  WavFacts facts;
  std::vector<uint8_t> samples;
  SpeechMeasure measure;
};

// Each file is read and measured once and then shared by the tests. The returned reference stays
// good while later files are added, because a std::map does not move its elements. A file that
// fails to read is cached too, so callers look at check before they trust the measure.
const Loaded& load(const std::string& path) {
  static std::map<std::string, Loaded> cache;
  auto found = cache.find(path);
  if (found != cache.end()) return found->second;
  Loaded& l = cache[path];
  l.check = readVoiceWav((somDirectory + path).c_str(), l.facts, l.samples);
  measureRecording(l.samples.data(), l.samples.size(), l.measure);
  return l;
}

// The format has one channel of one byte per sample, so a sample count is also a byte count. At
// 11025 Hz, 1323 samples are 120 ms.
double ms(size_t samples) { return samples * 1000.0 / voiceRateHz; }

struct TableRow {
  std::string path, text, notes;
};
// A table that cannot be opened gives no rows, which the caller reports as a failure. A line has
// to fit the 4096-byte buffer, or fgets hands it over as several rows.
std::vector<TableRow> readTable() {
  std::vector<TableRow> rows;
  std::FILE* f = std::fopen(VERBIA_SOURCE_DIR "/data/recordings.tsv", "rb");
  if (f == nullptr) return rows;
  char line[4096];
  while (std::fgets(line, sizeof line, f) != nullptr) {
    std::string s(line);
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
    if (s.empty() || s[0] == '#') continue;
    size_t a = s.find('\t');
    size_t b = a == std::string::npos ? a : s.find('\t', a + 1);
    // With no second tab, b is npos and the count b - a - 1 is huge, which substr cuts to the end
    // of the line. "letras/_e.wav", a tab and "e" give a = 13, the text "e" and empty notes.
    rows.push_back({s.substr(0, a), a == std::string::npos ? "" : s.substr(a + 1, b - a - 1),
                    b == std::string::npos ? "" : s.substr(b + 1)});
  }
  std::fclose(f);
  return rows;
}

// Syllables of a UTF-8 Portuguese text, counted as runs of vowel letters (accented ones are 2 bytes
// starting with 0xC3).
int syllables(const std::string& text) {
  // Neighbouring vowels count once: "quatro" gives the runs "ua" and "o", so 2, and "não" gives 1.
  // Vowels in hiatus are undercounted, "dia" being 1, so the result is an estimate that needs wide
  // bounds.
  int count = 0;
  bool inVowel = false;
  for (size_t i = 0; i < text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    bool vowel = std::string("aeiouAEIOU").find(static_cast<char>(c)) != std::string::npos;
    if (c == 0xC3 && i + 1 < text.size()) {
      // Setting bit 0x20 folds capitals onto small letters: "Ã" is C3 83 and becomes A3, the
      // second byte of "ã". The ++i consumes that byte so it is not looked at again as a letter of
      // its own. "ç" (A7) is not in the list and ends a run like any consonant.
      unsigned char d = static_cast<unsigned char>(text[++i]) | 0x20;
      vowel = std::string("\xA0\xA1\xA2\xA3\xA9\xAA\xAD\xB3\xB4\xB5\xBA\xBC").find(static_cast<char>(d)) !=
              std::string::npos;
    }
    if (vowel && !inVowel) ++count;
    inVowel = vowel;
  }
  return count;
}

TEST(Recordings, EveryFileTheProgramAsksForIsStagedInThePlayersFormat) {
  for (const Expected& e : expectedFiles()) {
    const Loaded& l = load(e.path);
    EXPECT_STREQ(wavCheckText(l.check), "ok")
        << e.path << " (in " << somDirectory << "; build the target verbia_stage_voice)";
  }
}

TEST(Recordings, HoldSpeechAtTheSameLevelWithoutClipping) {
  std::vector<double> levels;
  for (const Expected& e : expectedFiles()) {
    const Loaded& l = load(e.path);
    if (l.check != wavOk) continue;  // reported by the test above
    const SpeechMeasure& m = l.measure;
    EXPECT_EQ(m.clipped, 0u) << e.path;
    // With a peak measured as distance from 128 over 128, this keeps the bytes within 7 to 249.
    EXPECT_LE(m.peak, 0.95) << e.path;
    EXPECT_GE(ms(m.activeSamples), 60.0) << e.path << ": hardly any sound";
    EXPECT_GE(ms(m.length), 120.0) << e.path;
    // Letters-folder files are read whole into the number speaker's and the synthesiser's buffers.
    if (e.path.rfind("letras/", 0) == 0) {
      // The length in samples can be held against a limit in bytes because a sample is one byte.
      EXPECT_LE(m.length, largestLettersDataBytes) << e.path;
    }
    EXPECT_LE(ms(m.length), 12000.0) << e.path;
    levels.push_back(rmsDb(m.activeRms));
  }
  ASSERT_FALSE(levels.empty());
  std::sort(levels.begin(), levels.end());
  double median = levels[levels.size() / 2];
  // Both checks are needed: files that are all equally too quiet would pass the spread alone, and
  // a single stray file would hardly move the median.
  EXPECT_NEAR(median, rmsDb(0.14), 1.0);
  EXPECT_LE(levels.back() - levels.front(), 1.0)
      << "level spread from " << levels.front() << " to " << levels.back() << " dB";
}

TEST(Recordings, StartAndEndWithoutDeadAir) {
  for (const Expected& e : expectedFiles()) {
    const Loaded& l = load(e.path);
    if (l.check != wavOk) continue;
    // Number words are joined back to back, so their edges are held tighter.
    double leadMs = e.kind == numberKind ? 10.0 : 20.0;
    // Silence is measured in frames of 55 samples, about 5 ms, so 10, 20 and 40 ms allow 2, 4 and
    // 8 silent frames.
    double trailMs = e.kind == numberKind ? 20.0 : 40.0;
    EXPECT_LE(ms(l.measure.leadingSilence), leadMs) << e.path;
    EXPECT_LE(ms(l.measure.trailingSilence), trailMs) << e.path;
  }
}

TEST(Recordings, TableSaysWhatEachFileSaysAndTheLengthFitsIt) {
  std::vector<TableRow> rows = readTable();
  ASSERT_FALSE(rows.empty()) << "data/recordings.tsv";
  std::map<std::string, const TableRow*> byPath;
  for (const TableRow& r : rows) {
    EXPECT_EQ(byPath.count(r.path), 0u) << r.path << " is listed twice";
    // The map points into rows, which must not grow or be moved from here on. Of two rows with one
    // path the later is used.
    byPath[r.path] = &r;
  }
  // The check runs one way: a table row that matches no expected file goes unreported.
  for (const Expected& e : expectedFiles()) {
    auto row = byPath.find(e.path);
    if (row == byPath.end()) {
      ADD_FAILURE() << e.path << " is not in data/recordings.tsv";
      continue;
    }
    const TableRow& r = *row->second;
    int count = syllables(r.text);
    // A text without a vowel letter gives no length to expect, so it ends the test, whereas a
    // missing row is noted and the loop goes on.
    ASSERT_GT(count, 0) << e.path << ": \"" << r.text << "\"";
    const Loaded& l = load(e.path);
    if (l.check != wavOk) continue;
    // A text misread by the engine, cut short or spoken twice falls outside these bounds; the tones of
    // an opening sound are allowed for.
    double speechMs = ms(l.measure.length) - (r.notes.find("tons:") != std::string::npos ? 1200.0 : 0.0);
    // Two syllables must take 140 to 750 ms, or 1340 to 1950 ms in a file whose notes hold
    // "tons:".
    EXPECT_GE(speechMs, 70.0 * count) << e.path << ": \"" << r.text << "\"";
    EXPECT_LE(speechMs, 150.0 + 300.0 * count) << e.path << ": \"" << r.text << "\"";
  }
}

}  // namespace
