// What the front end's tests share: a fixture that starts each test from a fresh platform, console,
// sound output, translator, synthesiser and front end, with a small voice of its own on drive C:, and a
// record of what reached the sound device, each block named by what it was.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "common/shorttext.h"

namespace speechfix {

// Every recording the front end can ask for (characters _0.._255, the front end's prompts, number and
// time words in C:\verbia\som\letras; the generator's prompts in C:\verbia\som\navora), each with
// samples of its own, so that a block heard can be traced back to its recordings. Empty rules and
// exceptions, and the named databases (any of DIFONES, DIFONES2, DIFONES3) in C:\verbia\som\difones.
// driveC is the host folder of drive C: (empty: this test process's own); folder replaces
// verbia\som in all three folders.
void writeVoice(const std::vector<std::string>& databases = {"DIFONES", "DIFONES2", "DIFONES3"},
                const std::string& driveC = "", const std::string& folder = "verbia\\som");
// A recording of exactly these samples behind a 44-byte header (the canonical WAV header), at
// C:\<dosFolder>\<name>.wav; dosFolder with backslashes, e.g. "verbia\\som\\letras".
void writeRecordingFile(const std::string& dosFolder, const std::string& name, const std::vector<uint8_t>& samples);
// The bytes of such a file.
std::vector<uint8_t> recordingFileBytes(const std::vector<uint8_t>& samples);
// The samples the voice gives a recording of that name (letters folder names like "_65", "_DEL").
std::vector<uint8_t> recordingSamples(const std::string& name);

// What reached the device since the last clearHeard, one entry per sound: "_65" for a recording,
// "_vinte+_e+_um" for recordings joined into one buffer, "click", "beep", "alert" (the tone of a message
// box), "synth[...]" for a flush of the synthesiser (the names it looked up), "?N" for N bytes of
// anything else. Blocks of one flush or one file count as one sound.
std::vector<std::string> heard();
std::string heardText();  // heard() joined with blanks
void clearHeard();
// The label the synthesiser's sound of this text gets in heard(), found by translating and
// synthesising it without playing; empty when it makes no sound.
std::string synthLabel(const std::string& text);

// The non-empty parts joined with blanks, as heardText() joins them.
std::string join(const std::vector<std::string>& parts);

// The trace's wave-reset lines since the last clear, without times ("wave-reset 60/100").
std::vector<std::string> resets();

constexpr const char* generatorPrompts = "c:\\verbia\\som\\navora";

// When each entry of heard() reached the device, in virtual milliseconds.
std::vector<uint64_t> heardTimes();
// The bytes of each entry of heard().
std::vector<std::vector<uint8_t>> heardBytes();
// Called with the label of each new entry of heard() as it reaches the device, to look at the screen
// in the middle of an editing; null for none.
using HeardHook = void (*)(const std::string& label);
void setHeardHook(HeardHook hook);
// Characters typed ahead: in the console's key buffer when this returns.
void typeAhead(const std::string& characters);

}  // namespace speechfix

class SpeechTest : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // startSpeech at that speed mode with the generator's prompt folder, after writeVoice.
  void startVoice(int speedMode = 2);
};

inline ShortText text(const std::string& s) { return shortText(s.data(), s.size()); }
inline std::string str(const ShortText& t) { return std::string(t.chars, t.length); }
