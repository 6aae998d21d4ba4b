/*
 * Writes a small voice to drive C: and turns the blocks that reach the sound output back into
 * names. Each recording's samples encode an id, so the block observer can decode a buffer to the
 * recordings joined in it, while clicks and beeps are known by their shape. Synthesiser output
 * comes through synthSink, which raises a flag around playback so that the observer labels it with
 * the names gathered by observeLookup. All of this shares one process-wide record, and the fixture
 * empties its sounds and installs the observers before each test.
 */
#include "tests/speech/speechtest.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>

#include "common/random.h"
#include "console/console.h"
#include "hosts/sim/sim.h"
#include "platform/host.h"
#include "platform/platform.h"
#include "sound/sound.h"
#include "speech/speech.h"
#include "speech/speechinternal.h"
#include "synth/synth.h"
#include "tests/support/support.h"
#include "translator/translator.h"

namespace speechfix {
namespace {

// Joined recordings have lengths that are multiples of 40, so they can't be mistaken for the
// 51-byte click or the 601-byte beep.
constexpr int recordingLength = 40;  // samples of each fixture recording

// labels, times and bytes run in parallel: one index is one sound in all three. names and ids are
// inverse maps that clearHeard leaves alone, because recordings already written to disk carry
// those ids in their samples.
struct Heard {
  std::vector<std::string> labels;
  std::vector<uint64_t> times;
  std::vector<std::vector<uint8_t>> bytes;
  std::map<int, std::string> names;  // recording id -> name
  std::map<std::string, int> ids;
  bool inSynthFlush = false;
  bool dryRun = false;  // synthLabel: gather names, play nothing
  std::string lookups;  // names the synthesiser asked for since its last flush
  std::string lastSynthLabel;
  bool continuing = false;  // the next block continues the sound of the last one
  HeardHook hook = nullptr;
};
Heard& state() {
  static Heard h;
  return h;
}

// Ids count up from 0 in order of first request and are never reused. Both maps must change
// together, since recordingsIn goes from id to name and then back through recordingSamples.
int idOf(const std::string& name) {
  auto found = state().ids.find(name);
  if (found != state().ids.end()) return found->second;
  int id = static_cast<int>(state().ids.size());
  state().ids[name] = id;
  state().names[id] = name;
  return id;
}

// Empty means the platform's own drive C:. writeVoice sets it for the length of its call, and
// every hostPath made meanwhile follows it.
std::string& voiceRoot() {
  static std::string root;
  return root;
}

std::string hostPath(const std::string& dosFolder, const std::string& file) {
  std::string relative = dosFolder;
  for (char& c : relative) {
    if (c == '\\') c = '/';
  }
  std::string root = voiceRoot().empty() ? std::string(platformHost()->driveCRoot()) : voiceRoot();
  return root + "/" + relative + "/" + file;
}

void writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  // ASSERT_TRUE returns from this helper only: a failed write fails the test, but writeVoice goes
  // on to its next file.
  ASSERT_TRUE(writeHostFile(path, std::string(bytes.begin(), bytes.end()))) << path;
}

// Low byte first: 11025 (0x2B11) in 4 bytes becomes 11 2B 00 00.
void putLe(std::vector<uint8_t>& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// A click is 40 samples from 128 to 223, then 11 at the midpoint 128.
bool isClick(const uint8_t* data, uint16_t length) {
  if (length != 51) return false;
  for (int i = 0; i < 40; ++i) {
    if (data[i] < 128 || data[i] > 223) return false;
  }
  for (int i = 40; i < 51; ++i) {
    if (data[i] != 128) return false;
  }
  return true;
}

// A beep is 75 periods of 8 samples and one closing 128, 601 in all.
bool isBeep(const uint8_t* data, uint16_t length) {
  static const uint8_t period[8] = {128, 112, 96, 80, 64, 80, 96, 112};
  if (length != 601 || data[600] != 128) return false;
  for (int i = 0; i < 600; ++i) {
    if (data[i] != period[i % 8]) return false;
  }
  return true;
}

// Recordings joined end to end, named one after the other; empty when the bytes are anything else.
std::string recordingsIn(const uint8_t* data, uint16_t length) {
  std::string label;
  int at = 0;
  while (at < length) {
    // A tail shorter than one recording, or a zero in either id byte, can't come from
    // recordingSamples, which adds 1 to both.
    if (at + recordingLength > length || data[at] == 0 || data[at + 1] == 0) return "";
    // Undoes recordingSamples: first bytes 2 and 11 give 1 * 250 + 10 = 260.
    int id = (data[at] - 1) * 250 + (data[at + 1] - 1);
    auto found = state().names.find(id);
    if (found == state().names.end()) return "";
    std::vector<uint8_t> expected = recordingSamples(found->second);
    // Other sounds may start with two plausible id bytes, so all 40 samples have to match.
    if (std::memcmp(expected.data(), data + at, recordingLength) != 0) return "";
    if (!label.empty()) label += "+";
    label += found->second;
    at += recordingLength;
  }
  return label;
}

void observeBlock(const uint8_t* data, uint16_t length, const SoundFormat&) {
  std::string label;
  // Tested first, because synthesised samples could have any length or content, including those of
  // the cases below.
  if (state().inSynthFlush) {
    label = "synth[" + state().lookups + "]";
    // Later blocks of a flush only extend the bytes of its entry: the label, the time and the hook
    // call belong to its first block.
    if (state().continuing) {  // one flush, several blocks
      state().bytes.back().insert(state().bytes.back().end(), data, data + length);
      return;
    }
    state().continuing = true;
  } else if (isClick(data, length)) {
    label = "click";
  } else if (isBeep(data, length)) {
    label = "beep";
  } else if (length == alertToneSamples) {
    // Known by its length alone; the samples aren't looked at.
    label = "alert";
  } else {
    label = recordingsIn(data, length);
    if (label.empty()) label = std::string("?").append(std::to_string(length));
  }
  state().labels.push_back(label);
  state().times.push_back(simNowMs());
  state().bytes.emplace_back(data, data + length);
  // Called last, so the hook already finds this sound in heard(), heardTimes() and heardBytes().
  if (state().hook != nullptr) state().hook(label);
}

// Keeps only lookups at depth 0, so nested ones stay out of the label. The outcome is ignored: a
// name is listed whether or not it was found.
void observeLookup(const ShortText& name, double, bool, int depth, LookupOutcome) {
  if (depth != 0) return;
  if (!state().lookups.empty()) state().lookups += " ";
  state().lookups += str(name);
}

void synthSink(uint8_t* samples, uint16_t length) {
  // A dry run stores the label that playing would have given and drops the samples, so nothing
  // reaches heard().
  if (state().dryRun) {
    state().lastSynthLabel = "synth[" + state().lookups + "]";
    state().lookups.clear();
    return;
  }
  // The observer reads inSynthFlush and lookups while playSamples runs, so the flag goes up before
  // the call and the names are cleared only after it. Resetting continuing makes the first block
  // open a new entry.
  state().inSynthFlush = true;
  state().continuing = false;
  playSamples(samples, length, synthRate, 8, 1);
  state().inSynthFlush = false;
  state().lookups.clear();
}

}  // namespace

// The first two samples hold the id in base 250, each digit plus 1 so that neither is zero; the
// rest are a filler from 100 to 149. Id 260 gives 2, 11 and then 38 samples of 110. The first byte
// has room for ids up to 63749.
std::vector<uint8_t> recordingSamples(const std::string& name) {
  int id = idOf(name);
  std::vector<uint8_t> samples(recordingLength, static_cast<uint8_t>(100 + id % 50));
  samples[0] = static_cast<uint8_t>(1 + id / 250);
  samples[1] = static_cast<uint8_t>(1 + id % 250);
  return samples;
}

std::vector<uint8_t> recordingFileBytes(const std::vector<uint8_t>& samples) {
  std::vector<uint8_t> file = {'R', 'I', 'F', 'F'};
  // The RIFF size leaves out the first 8 bytes of the file: 44 - 8 = 36 plus the samples, so 76
  // for a 40-sample recording.
  putLe(file, static_cast<uint32_t>(36 + samples.size()), 4);
  for (char c : std::string("WAVEfmt ")) file.push_back(static_cast<uint8_t>(c));
  putLe(file, 16, 4);
  putLe(file, 1, 2);      // PCM
  putLe(file, 1, 2);      // mono
  putLe(file, 11025, 4);  // samples per second
  putLe(file, 11025, 4);  // bytes per second
  putLe(file, 1, 2);      // block align
  putLe(file, 8, 2);      // bits
  for (char c : std::string("data")) file.push_back(static_cast<uint8_t>(c));
  putLe(file, static_cast<uint32_t>(samples.size()), 4);
  file.insert(file.end(), samples.begin(), samples.end());
  return file;
}

void writeRecordingFile(const std::string& dosFolder, const std::string& name, const std::vector<uint8_t>& samples) {
  writeFile(hostPath(dosFolder, name + ".wav"), recordingFileBytes(samples));
}

void writeVoice(const std::vector<std::string>& databases, const std::string& driveC, const std::string& folder) {
  voiceRoot() = driveC;
  const std::string letters = folder + "\\letras";
  std::vector<std::string> names;
  for (int code = 0; code <= 255; ++code) names.push_back(std::string("_").append(std::to_string(code)));
  for (const char* n : {"_zero",    "_DEL",     "_FALACI",  "_FALDLG",  "_VELOC",   "_APFCPO", "_CPOAPA",  "_hora",
                        "_horas",   "_minuto",  "_minutos", "_e",       "_um",      "_uma",    "_dois",    "_duas",
                        "_tres",    "_quatro",  "_cinco",   "_seis",    "_sete",    "_oito",   "_nove",    "_dez",
                        "_doze",    "_vinte",   "_trinta",  "_quarent", "_cem",     "_cento",  "_trezent", "_mil",
                        "_dezesse", "_dezeset", "_milhoes", "_ERREXEC", "_ERR2",    "_ERR3",   "_ERR100",  "_ERR101",
                        "_ERR103",  "_ERR203",  "_ERRFIM",  "_TECLENT", "_FIMPROG", "_FECHAR", "_duzento"}) {
    names.push_back(n);
  }
  // recordingSamples gives the name its id here if it has none yet, which is what later lets
  // recordingsIn recognise the file's samples.
  for (const std::string& n : names) writeRecordingFile(letters, n, recordingSamples(n));
  for (const char* n :
       {"NVSOMINI", "NVMSGINI", "NVQLNOME", "NVNOMINV", "NVQLARQ", "NVGERA", "NVABORT", "NVEXISTE", "NVMESMO"}) {
    writeRecordingFile(folder + "\\navora", n, recordingSamples(n));
  }
  // Pieces for the names that unmatched letters give, so that synthetic speech makes samples.
  for (const std::string& base : databases) {
    std::vector<uint8_t> index, data;
    const char* pieces[] = {"_", "A", "E", "I", "O", "U"};
    uint32_t offset = 0;
    for (const char* p : pieces) {
      // Index record: name length in byte 0, the name from byte 1, the size in bytes 9 and 10 and
      // the offset into the .DIF file in bytes 11 to 14, both low byte first. With 500 samples a
      // piece, the offsets run 0, 500, 1000 up to 2500.
      uint8_t record[diphoneRecordBytes] = {};
      record[0] = static_cast<uint8_t>(std::strlen(p));
      std::memcpy(record + 1, p, std::strlen(p));
      uint16_t size = 500;
      record[9] = static_cast<uint8_t>(size & 0xFF);
      record[10] = static_cast<uint8_t>(size >> 8);
      for (int b = 0; b < 4; ++b) record[11 + b] = static_cast<uint8_t>(offset >> (8 * b));
      index.insert(index.end(), record, record + diphoneRecordBytes);
      data.insert(data.end(), size, static_cast<uint8_t>(140));
      offset += size;
    }
    writeFile(hostPath(folder + "\\difones", base + ".IND"), index);
    writeFile(hostPath(folder + "\\difones", base + ".DIF"), data);
  }
  for (const char* base : {"DIFONES", "DIFONES2", "DIFONES3"}) {
    bool wanted = false;
    for (const std::string& d : databases) wanted = wanted || d == base;
    // Tests share the drive, so an index left by an earlier test would make a database meant to be
    // absent loadable. Removing a file that isn't there does no harm.
    if (!wanted) std::filesystem::remove(hostPath(folder + "\\difones", std::string(base) + ".IND"));
  }
  // Empty, but they have to exist: start-up ends the program when regras.rgr can't be loaded.
  writeFile(hostPath(folder + "\\difones", "regras.rgr"), {});
  writeFile(hostPath(folder + "\\difones", "portug.exc"), {});
  // Later writeRecordingFile calls go to the platform's drive C: again.
  voiceRoot().clear();
}

std::vector<std::string> heard() { return state().labels; }

std::string heardText() {
  std::string all;
  for (const std::string& l : state().labels) all += (all.empty() ? "" : " ") + l;
  return all;
}

void setHeardHook(HeardHook hook) { state().hook = hook; }

std::vector<uint64_t> heardTimes() { return state().times; }
std::vector<std::vector<uint8_t>> heardBytes() { return state().bytes; }

void typeAhead(const std::string& characters) {
  for (char c : characters) {
    // Letters use their capital's code as the key, so 'a' (97) posts key 65; other characters post
    // their own code. Only the press carries the character.
    int virtualKey = c >= 'a' && c <= 'z' ? c - 32 : static_cast<uint8_t>(c);
    platformPostKey(virtualKey, true, 0, static_cast<uint8_t>(c));
    platformPostKey(virtualKey, false, 0, 0);
  }
  keyPressed();  // the console takes them into its buffer
}

// Clears the simulator's trace too, so resets() and heard() count from the same moment. The hook
// and the recording ids stay.
void clearHeard() {
  state().labels.clear();
  state().times.clear();
  state().bytes.clear();
  simClearTrace();
}

// Runs the real translation and synthesis with dryRun up, so synthSink leaves the label in
// lastSynthLabel. Lookups are cleared before and after, to keep names from leaking between this
// label and those of played sounds. The label stays empty if the sink is never called.
std::string synthLabel(const std::string& t) {
  state().dryRun = true;
  state().lookups.clear();
  state().lastSynthLabel = "";
  ShortText transcription;
  textToPhonetic(text(t), transcription);
  speakPhonetic(transcription, false);
  state().dryRun = false;
  state().lookups.clear();
  return state().lastSynthLabel;
}

std::string join(const std::vector<std::string>& parts) {
  std::string all;
  for (const std::string& p : parts) {
    // Empty parts add no blank: "_65", "" and "click" give "_65 click".
    if (!p.empty()) all += (all.empty() ? "" : " ") + p;
  }
  return all;
}

std::vector<std::string> resets() {
  std::vector<std::string> lines;
  for (int i = 0; i < simTraceLineCount(); ++i) {
    const char* line = simTraceLine(i);
    const char* what = std::strchr(line, ' ');
    // A trace line has its time before the first blank; the event is compared and returned from
    // just after it.
    if (what != nullptr && std::strncmp(what + 1, "wave-reset", 10) == 0) lines.push_back(what + 1);
  }
  return lines;
}

}  // namespace speechfix

void SpeechTest::SetUp() {
  resetPlatformAndSim();
  resetConsoleForTest();
  initConsole();
  resetSoundDefaults();
  resetTranslatorDefaults();
  resetSynthDefaults();
  resetSpeechDefaults();
  randomResetForTest();
  writeSettings("");  // tests of one process share drive C:
  createConsoleWindow();
  // The record is emptied and the observers installed last, so nothing from the set-up above shows
  // up in a test's heard().
  speechfix::clearHeard();
  setSoundBlockObserver(speechfix::observeBlock);
  setLookupObserver(speechfix::observeLookup);
  setSampleSink(speechfix::synthSink);
}

void SpeechTest::TearDown() {
  stopSound();
  // Polls until the output is silent, and only then takes the observers and the sink away.
  while (soundIsPlaying()) {
  }
  setSoundBlockObserver(nullptr);
  // The record outlives the test, so a hook left here would be called during the next one.
  speechfix::setHeardHook(nullptr);
  setLookupObserver(nullptr);
  setSampleSink(nullptr);
  freeSpeechData();
}

// The voice must be on disk before startSpeech, which ends the program when a database or the
// rules can't be loaded. Clearing afterwards lets the test start with an empty record.
void SpeechTest::startVoice(int speedMode) {
  speechfix::writeVoice();
  startSpeech(speedMode, text(speechfix::generatorPrompts));
  speechfix::clearHeard();
}
