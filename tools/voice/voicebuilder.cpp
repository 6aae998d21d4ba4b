// verbia-voice: makes the program's recordings from the texts of a table, with espeak-ng as the voice.
//   verbia-voice recordings TABLE OUTDIR
//   verbia-voice measure DIR        (length, edge silence, level and peak of every recording under DIR)
//   verbia-voice diphones DATABASE NAMES OUTDIR [RATE TAIL]   (OUTDIR/DATABASE.IND and .DIF, see
//                                  diphonebuilder.h; RATE and TAIL override the database's own)
//   verbia-voice render [--flat] RATE TEXT OUT.wav MARKS   (the engine's own reading of TEXT at its own
//                                  pitch, or with --flat at the pieces' flat pitch, in our format, and
//                                  its phonemes, "sample name" a line: what the join measurements
//                                  compare our joins with)
//   verbia-voice reference TRANSCRIPTION SAMPLES OUT.wav   (the engine reading one of our transcriptions
//                                  at the pieces' pitch and at the rate that makes it SAMPLES long: what
//                                  the concatenation loss compares our voice with)
// TABLE is UTF-8, one recording a line: path<TAB>text<TAB>notes (path relative to OUTDIR, e.g.
// letras/_65.wav). Lines starting with # are comments. Notes are free text with two directives, each
// ended by a semicolon or the end of the field: "espeak: INPUT" is what the engine reads instead of the
// text (for [[...]] phoneme input where spelling misleads it), "tons: F1 F2 ..." puts soft tones of
// those frequencies in Hz before the speech.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "tools/voice/diphonebuilder.h"
#include "tools/voice/diphonefile.h"
#include "tools/voice/espeakvoice.h"
#include "tools/voice/voicesignal.h"
#include "tools/voice/voiceunits.h"
#include "tools/voice/voicewav.h"

namespace {

// Level of every recording: active RMS at -17 dB, peaks held at 0.93 of full scale (about 119 steps).
constexpr double recordingRms = 0.14;
constexpr double recordingPeak = 0.93;
// Margins kept around the sound, in samples at 11025 Hz: 5 ms before, 10 ms after, so that joined
// number words flow and a typed key is heard at once.
constexpr size_t marginBeforeSamples = 55;
constexpr size_t marginAfterSamples = 110;
constexpr size_t fadeInSamples = 22;
constexpr size_t fadeOutSamples = 55;
// The opening tones: 150 ms each, 50 ms apart, 150 ms before the speech, at a quarter of the speech peak.
constexpr size_t toneSamples = 1654;
constexpr size_t toneGapSamples = 551;
constexpr size_t toneToSpeechSamples = 1654;
constexpr double toneAmplitude = 0.2;
constexpr size_t maxTones = 4;

const EngineSettings recordingVoice = {165, 50, 50};

struct Recording {
  std::string path;
  std::string text;
  std::string input;  // what the engine reads
  double tones[maxTones];
  size_t toneCount;
  int line;
};

std::string trimmed(const std::string& s) {
  size_t a = s.find_first_not_of(" \t\r");
  if (a == std::string::npos) return "";
  size_t b = s.find_last_not_of(" \t\r");
  return s.substr(a, b - a + 1);
}

// Reads a directive "NAME: value" from the notes; empty when absent.
std::string directive(const std::string& notes, const char* name) {
  size_t at = notes.find(name);
  if (at == std::string::npos) return "";
  at += std::strlen(name);
  size_t end = notes.find(';', at);
  return trimmed(notes.substr(at, end == std::string::npos ? std::string::npos : end - at));
}

bool safePath(const std::string& p) {
  if (p.empty() || p[0] == '/' || p.find("..") != std::string::npos || p.find('\\') != std::string::npos) return false;
  return p.size() > 4 && p.compare(p.size() - 4, 4, ".wav") == 0;
}

bool readTable(const char* path, std::vector<Recording>& rows) {
  std::FILE* f = std::fopen(path, "rb");
  if (f == nullptr) {
    std::fprintf(stderr, "verbia-voice: cannot read %s: %s\n", path, std::strerror(errno));
    return false;
  }
  bool ok = true;
  char line[4096];
  int number = 0;
  while (std::fgets(line, sizeof line, f) != nullptr) {
    ++number;
    std::string s(line);
    if (!s.empty() && s.back() != '\n' && !std::feof(f)) {
      std::fprintf(stderr, "%s:%d: line too long\n", path, number);
      ok = false;
      break;
    }
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
    if (trimmed(s).empty() || s[0] == '#') continue;
    size_t tab1 = s.find('\t');
    size_t tab2 = tab1 == std::string::npos ? std::string::npos : s.find('\t', tab1 + 1);
    Recording r{};
    r.line = number;
    r.path = trimmed(s.substr(0, tab1));
    r.text = tab1 == std::string::npos
                 ? ""
                 : trimmed(s.substr(tab1 + 1, tab2 == std::string::npos ? std::string::npos : tab2 - tab1 - 1));
    std::string notes = tab2 == std::string::npos ? "" : s.substr(tab2 + 1);
    if (!safePath(r.path) || r.text.empty()) {
      std::fprintf(stderr, "%s:%d: want path.wav<TAB>text<TAB>notes\n", path, number);
      ok = false;
      continue;
    }
    r.input = directive(notes, "espeak:");
    if (r.input.empty()) r.input = r.text;
    std::string tones = directive(notes, "tons:");
    const char* p = tones.c_str();
    char* end = nullptr;
    for (double hz = std::strtod(p, &end); end != p; hz = std::strtod(p, &end)) {
      if (r.toneCount == maxTones || hz < 100 || hz > 4000) {
        std::fprintf(stderr, "%s:%d: at most %zu tones of 100 to 4000 Hz\n", path, number, maxTones);
        ok = false;
        break;
      }
      r.tones[r.toneCount++] = hz;
      p = end;
    }
    for (const Recording& other : rows) {
      if (other.path == r.path) {
        std::fprintf(stderr, "%s:%d: %s is also on line %d\n", path, number, r.path.c_str(), other.line);
        ok = false;
      }
    }
    rows.push_back(r);
  }
  std::fclose(f);
  return ok;
}

bool makeFolderOf(const std::string& file) {
  std::error_code error;
  std::filesystem::create_directories(std::filesystem::path(file).parent_path(), error);
  return !error;
}

bool makeRecording(const Recording& r, const std::string& out) {
  std::vector<int16_t> raw;
  std::vector<PhonemeMark> marks;
  if (!speakWithEngine(r.input.c_str(), recordingVoice, raw, marks)) {
    std::fprintf(stderr, "line %d: espeak-ng made no sound for \"%s\"\n", r.line, r.input.c_str());
    return false;
  }
  std::vector<float> speech;
  halveRate(raw.data(), raw.size(), speech);
  trimSilence(speech, marginBeforeSamples, marginAfterSamples, fadeInSamples, fadeOutSamples);
  if (speech.empty()) {
    std::fprintf(stderr, "line %d: \"%s\" is silent\n", r.line, r.input.c_str());
    return false;
  }
  evenLoudness(speech, recordingRms, recordingPeak);
  std::vector<float> all;
  for (size_t t = 0; t < r.toneCount; ++t) {
    if (t > 0) appendSilence(all, toneGapSamples);
    appendTone(all, r.tones[t], toneSamples, toneAmplitude);
  }
  if (r.toneCount > 0) appendSilence(all, toneToSpeechSamples);
  all.insert(all.end(), speech.begin(), speech.end());
  // An even data size needs no RIFF pad byte, which the players would take as one more sample.
  if (all.size() % 2 != 0) all.push_back(0.0f);
  std::vector<uint8_t> bytes;
  toUnsigned8(all, bytes);
  if (r.path.rfind("letras/", 0) == 0 && bytes.size() > largestLettersDataBytes) {
    std::fprintf(stderr, "line %d: %s is too long (%zu samples)\n", r.line, r.path.c_str(), bytes.size());
    return false;
  }
  std::string file = out + "/" + r.path;
  if (!makeFolderOf(file) || !writeVoiceWav(file.c_str(), bytes.data(), bytes.size())) {
    std::fprintf(stderr, "verbia-voice: cannot write %s\n", file.c_str());
    return false;
  }
  return true;
}

// Removes recordings of the output folders that the table no longer lists; counts the failures.
size_t removeStale(const std::vector<Recording>& rows, const char* out) {
  size_t failed = 0;
  for (const char* folder : {"letras", "navora"}) {
    std::error_code error;
    std::filesystem::path dir = std::filesystem::path(out) / folder;
    for (std::filesystem::directory_iterator it(dir, error), end; !error && it != end; it.increment(error)) {
      std::string relative = std::string(folder) + "/" + it->path().filename().string();
      if (it->path().extension() != ".wav") continue;
      bool listed = false;
      for (const Recording& r : rows) listed = listed || r.path == relative;
      std::error_code removeError;
      if (!listed && !std::filesystem::remove(it->path(), removeError)) ++failed;
    }
  }
  return failed;
}

int buildRecordings(const char* table, const char* out) {
  std::vector<Recording> rows;
  if (!readTable(table, rows)) return 1;
  if (!startEngine()) return 1;
  size_t failed = 0;
  for (const Recording& r : rows) {
    if (!makeRecording(r, out)) ++failed;
  }
  stopEngine();
  failed += removeStale(rows, out);
  if (failed > 0) {
    std::fprintf(stderr, "verbia-voice: %zu of %zu recordings failed\n", failed, rows.size());
    return 1;
  }
  std::printf("verbia-voice: %zu recordings in %s\n", rows.size(), out);
  return 0;
}

// Prints each recording's measures, then the spread of the levels: the numbers the build's checks bound.
int measureRecordings(const char* dir) {
  std::vector<std::filesystem::path> files;
  std::error_code error;
  for (std::filesystem::recursive_directory_iterator it(dir, error), end; !error && it != end; it.increment(error))
    if (it->path().extension() == ".wav") files.push_back(it->path());
  std::sort(files.begin(), files.end());
  double lowest = 0.0, highest = -200.0, worstPeak = 0.0;
  size_t worstLead = 0, worstTrail = 0, clipped = 0, bad = 0;
  std::printf("file\tms\tlead_ms\ttrail_ms\tactive_dB\tpeak\n");
  for (const std::filesystem::path& f : files) {
    WavFacts facts;
    std::vector<uint8_t> samples;
    WavCheck check = readVoiceWav(f.c_str(), facts, samples);
    if (check != wavOk) {
      std::printf("%s\t%s\n", f.c_str(), wavCheckText(check));
      ++bad;
      continue;
    }
    SpeechMeasure m;
    measureRecording(samples.data(), samples.size(), m);
    double db = rmsDb(m.activeRms);
    std::printf("%s\t%.0f\t%.1f\t%.1f\t%.2f\t%.3f\n", f.lexically_relative(dir).c_str(),
                m.length * 1000.0 / voiceRateHz, m.leadingSilence * 1000.0 / voiceRateHz,
                m.trailingSilence * 1000.0 / voiceRateHz, db, m.peak);
    lowest = std::min(lowest, db);
    highest = std::max(highest, db);
    worstPeak = std::max(worstPeak, m.peak);
    worstLead = std::max(worstLead, m.leadingSilence);
    worstTrail = std::max(worstTrail, m.trailingSilence);
    clipped += m.clipped;
  }
  std::printf(
      "# %zu files, %zu bad; active level %.2f to %.2f dB; peak %.3f; clipped %zu; lead <= %.1f ms, trail <= %.1f ms\n",
      files.size(), bad, lowest, highest, worstPeak, clipped, worstLead * 1000.0 / voiceRateHz,
      worstTrail * 1000.0 / voiceRateHz);
  return bad == 0 ? 0 : 1;
}

// Prints each piece of a database with its length and the pitch period at its end, then a summary.
int measureDatabase(const char* base) {
  std::vector<DiphoneEntry> entries;
  size_t dataBytes = 0;
  if (readDiphoneIndex(base, entries, dataBytes) != diphoneOk) {
    std::fprintf(stderr, "verbia-voice: cannot read %s.IND and .DIF\n", base);
    return 1;
  }
  size_t total = 0, shortest = 65535, longest = 0, periodic = 0, inRange = 0;
  for (const DiphoneEntry& e : entries) {
    std::vector<uint8_t> s;
    if (!readDiphoneSamples(base, e, s)) return 1;
    std::vector<float> x(s.size());
    for (size_t i = 0; i < s.size(); ++i) x[i] = (s[i] - 128.0f) / 128.0f;
    size_t period = s.size() > 400 ? pitchPeriodAt(x, s.size() - 250) : 0;
    std::printf("%s\t%u\t%zu\n", e.name.c_str(), e.size, period);
    total += e.size;
    shortest = std::min<size_t>(shortest, e.size);
    longest = std::max<size_t>(longest, e.size);
    if (period != 0) ++periodic;
    if (period >= 80 && period <= 130) ++inRange;
  }
  std::printf(
      "# %zu pieces, %zu samples (%zu in the data file), %zu to %zu, mean %zu; %zu end periodic, %zu of them "
      "with periods of 80 to 130\n",
      entries.size(), total, dataBytes, shortest, longest, entries.empty() ? 0 : total / entries.size(), periodic,
      inRange);
  return 0;
}

bool writeMarks(const char* path, const std::vector<PhonemeMark>& marks) {
  std::FILE* f = std::fopen(path, "w");
  if (f == nullptr) {
    std::fprintf(stderr, "verbia-voice: cannot write %s\n", path);
    return false;
  }
  for (const PhonemeMark& m : marks) std::fprintf(f, "%zu %s\n", m.sample / 2, m.name[0] != '\0' ? m.name : "_");
  return std::fclose(f) == 0;
}

// The engine's reading of an input, made the way our pieces are (rate halved, levelled, rounded to 8 bits
// without dither): at its own pitch, or at the flat pitch the pieces are recorded with.
bool renderInput(const char* input, const EngineSettings& settings, std::vector<uint8_t>& out,
                 std::vector<PhonemeMark>& marks) {
  std::vector<int16_t> raw;
  if (!speakWithEngine(input, settings, raw, marks)) {
    std::fprintf(stderr, "verbia-voice: espeak-ng made no sound for %s\n", input);
    return false;
  }
  std::vector<float> x;
  halveRate(raw.data(), raw.size(), x);
  evenLoudness(x, settings.range == 0 ? unitRms : recordingRms, settings.range == 0 ? unitPeak : recordingPeak);
  toUnsigned8(x, out);
  return true;
}

// With the phoneme starts at 11025 Hz ("sample name" a line; pauses are "_"): what the join measurements
// compare our joins with.
int renderText(int32_t rateWpm, bool flat, const char* text, const char* wavPath, const char* marksPath) {
  if (!startEngine()) return 1;
  std::vector<uint8_t> out;
  std::vector<PhonemeMark> marks;
  if (!renderInput(text, flat ? unitVoice(rateWpm) : EngineSettings{rateWpm, 50, 50}, out, marks)) return 1;
  if (!writeVoiceWav(wavPath, out.data(), out.size())) {
    std::fprintf(stderr, "verbia-voice: cannot write %s\n", wavPath);
    return 1;
  }
  return writeMarks(marksPath, marks) ? 0 : 1;
}

// Samples from the first to the last one more than 2 steps from silence: the length of speech without its
// silent ends, as the measures of tools/measure take it.
size_t soundedLength(const std::vector<uint8_t>& s) {
  size_t first = 0, last = s.size();
  while (first < s.size() && std::abs(s[first] - 128) <= 2) ++first;
  while (last > first && std::abs(s[last - 1] - 128) <= 2) --last;
  return last - first;
}

// espeak-ng reading one of our transcriptions (converted to its phoneme input) at the flat pitch of the
// pieces, at the rate whose sounded length is nearest the given one: the source voice saying what our
// pieces say, at our pace, so that what differs is what the joining loses.
int renderReference(const char* transcription, long wantedSamples, const char* wavPath) {
  std::string input;
  if (!espeakInputOfTranscription(transcription, input))
    std::fprintf(stderr, "verbia-voice: %s holds symbols of no sound of ours; they are left out\n", transcription);
  if (!startEngine()) return 1;
  // The length falls with the rate: halve the range of rates espeak-ng takes until one is left.
  constexpr int32_t slowestRate = 80, fastestRate = 450;
  int32_t low = slowestRate, high = fastestRate;
  std::vector<uint8_t> best;
  int32_t bestRate = 0;
  long bestError = -1;
  std::vector<PhonemeMark> marks;
  while (low <= high) {
    int32_t rate = (low + high) / 2;
    std::vector<uint8_t> out;
    if (!renderInput(input.c_str(), unitVoice(rate), out, marks)) return 1;
    long length = static_cast<long>(soundedLength(out));
    long error = std::labs(length - wantedSamples);
    if (bestError < 0 || error < bestError) {
      best.swap(out);
      bestRate = rate;
      bestError = error;
    }
    if (length > wantedSamples)
      low = rate + 1;
    else
      high = rate - 1;
  }
  if (!writeVoiceWav(wavPath, best.data(), best.size())) {
    std::fprintf(stderr, "verbia-voice: cannot write %s\n", wavPath);
    return 1;
  }
  std::printf("rate=%d samples=%zu input=%s\n", bestRate, soundedLength(best), input.c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "recordings") == 0) return buildRecordings(argv[2], argv[3]);
  if (argc == 3 && std::strcmp(argv[1], "measure") == 0) return measureRecordings(argv[2]);
  if (argc == 3 && std::strcmp(argv[1], "measure-database") == 0) return measureDatabase(argv[2]);
  if ((argc == 5 || argc == 7) && std::strcmp(argv[1], "diphones") == 0) {
    const DatabaseVoice* known = databaseVoice(argv[2]);
    if (known != nullptr) {
      // RATE and TAIL override the database's own, for trying other voices.
      DatabaseVoice voice = *known;
      if (argc == 7) {
        voice.rateWpm = std::atoi(argv[5]);
        voice.tailSamples = static_cast<size_t>(std::atoi(argv[6]));
      }
      return buildDiphoneDatabase(voice, argv[3], argv[4]);
    }
  }
  if (argc == 6 && std::strcmp(argv[1], "render") == 0)
    return renderText(std::atoi(argv[2]), false, argv[3], argv[4], argv[5]);
  if (argc == 7 && std::strcmp(argv[1], "render") == 0 && std::strcmp(argv[2], "--flat") == 0)
    return renderText(std::atoi(argv[3]), true, argv[4], argv[5], argv[6]);
  if (argc == 5 && std::strcmp(argv[1], "reference") == 0) return renderReference(argv[2], std::atol(argv[3]), argv[4]);
  std::fprintf(stderr,
               "usage: verbia-voice recordings TABLE OUTDIR\n       verbia-voice measure DIR\n"
               "       verbia-voice diphones DIFONES|DIFONES2|DIFONES3 NAMES OUTDIR [RATE TAIL]\n"
               "       verbia-voice measure-database OUTDIR/DATABASE\n"
               "       verbia-voice render [--flat] RATE TEXT OUT.wav MARKS\n"
               "       verbia-voice reference TRANSCRIPTION SAMPLES OUT.wav\n");
  return 2;
}
