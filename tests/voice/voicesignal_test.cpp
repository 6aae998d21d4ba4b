// The voice builder's sound processing: the rate change, levelling, trimming, spectra and the WAV format.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "tools/voice/voicesignal.h"
#include "tools/voice/voicewav.h"

namespace {

constexpr double pi = 3.14159265358979323846;

std::vector<int16_t> engineTone(double hz, size_t count, double amplitude) {
  std::vector<int16_t> x(count);
  for (size_t i = 0; i < count; ++i)
    x[i] = static_cast<int16_t>(std::lround(amplitude * 32767 * std::sin(2 * pi * hz * i / 22050)));
  return x;
}

double rmsOfMiddle(const std::vector<float>& x) {
  // The filter's edges are left out: the middle half is steady.
  size_t from = x.size() / 4, to = 3 * x.size() / 4;
  double e = 0;
  for (size_t i = from; i < to; ++i) e += static_cast<double>(x[i]) * x[i];
  return std::sqrt(e / static_cast<double>(to - from));
}

TEST(HalveRate, KeepsSpeechBandAndRejectsWhatWouldAlias) {
  struct Case {
    double hz;
    double lowestDb;
    double highestDb;
  };
  // A sine of amplitude 0.5 has an RMS of -9.03 dB. Above 5512 Hz everything would fold back.
  const Case cases[] = {{200, -9.13, -8.93}, {1000, -9.13, -8.93}, {4000, -9.13, -8.93}, {4900, -9.6, -8.9},
                        {5600, -200, -70},   {7000, -200, -75},    {9000, -200, -75},    {10500, -200, -75}};
  for (const Case& c : cases) {
    std::vector<int16_t> in = engineTone(c.hz, 22050, 0.5);
    std::vector<float> out;
    halveRate(in.data(), in.size(), out);
    ASSERT_EQ(out.size(), in.size() / 2);
    double db = rmsDb(rmsOfMiddle(out));
    EXPECT_GE(db, c.lowestDb) << c.hz << " Hz";
    EXPECT_LE(db, c.highestDb) << c.hz << " Hz";
  }
}

TEST(EvenLoudness, ReachesTheTargetWithoutPeaksAboveTheLimit) {
  // A quiet vowel-like tone with a loud click in it: the limiter must hold the click without
  // pulling the tone's level down.
  std::vector<float> x(11025);
  for (size_t i = 0; i < x.size(); ++i) x[i] = static_cast<float>(0.02 * std::sin(2 * pi * 150 * i / 11025));
  for (size_t i = 5000; i < 5010; ++i) x[i] = 0.2f;
  evenLoudness(x, 0.14, 0.93);
  SpeechMeasure m;
  measureSpeech(x.data(), x.size(), m);
  EXPECT_LE(m.peak, 0.93 + 1e-6);
  EXPECT_NEAR(rmsDb(m.activeRms), rmsDb(0.14), 0.3);
  // Away from the click the tone is scaled evenly: a plain sine at RMS 0.14 has peaks of 0.198.
  double far = 0;
  for (size_t i = 1000; i < 3000; ++i) far = std::max(far, static_cast<double>(std::fabs(x[i])));
  EXPECT_NEAR(far, 0.14 * std::sqrt(2.0), 0.01);
}

TEST(TrimSilence, KeepsTheSoundWithItsMarginsAndFadesTheCuts) {
  std::vector<float> x(1000, 0.0f);
  appendTone(x, 300, 2000, 0.5);
  appendSilence(x, 1500);
  x[200] = 1e-5f;  // far below the gate: still silence
  trimSilence(x, 55, 110, 22, 55);
  // The tone's own 10 ms ramps are soft; what is kept starts a few samples into them.
  EXPECT_GE(x.size(), 2000u);
  EXPECT_LE(x.size(), 2000u + 55 + 110);
  EXPECT_LT(std::fabs(x.front()), 0.001f);
  EXPECT_LT(std::fabs(x.back()), 0.001f);

  std::vector<float> silent(500, 0.0f);
  trimSilence(silent, 55, 110, 22, 55);
  EXPECT_TRUE(silent.empty());
}

TEST(MeasureRecording, FindsEdgesClippingAndLevel) {
  // Two silent frames, two frames of sound (with one clipped sample each way), one silent frame.
  std::vector<uint8_t> s(109, 128);
  s.push_back(129);  // one step from silence is still silence
  for (int i = 0; i < 108; ++i) s.push_back(i % 2 == 0 ? 168 : 88);
  s.push_back(255);
  s.push_back(0);
  s.insert(s.end(), 55, 128);
  SpeechMeasure m;
  measureRecording(s.data(), s.size(), m);
  EXPECT_EQ(m.length, s.size());
  EXPECT_EQ(m.leadingSilence, 110u);
  EXPECT_EQ(m.trailingSilence, 55u);
  EXPECT_EQ(m.clipped, 2u);
  EXPECT_DOUBLE_EQ(m.peak, 1.0);
  EXPECT_EQ(m.activeSamples, 110u);
  EXPECT_NEAR(m.activeRms, std::sqrt((108 * 40.0 * 40.0 + 127.0 * 127.0 + 128.0 * 128.0) / 110) / 128, 1e-6);
}

struct TempFile {
  std::string path;
};
TempFile tempFile(const char* name) {
  std::random_device seed;
  auto dir = std::filesystem::temp_directory_path() / ("verbia-voice-" + std::to_string(seed()));
  std::filesystem::create_directories(dir);
  return {(dir / name).string()};
}

void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
  std::fclose(f);
}

std::vector<uint8_t> readBytes(const std::string& path) {
  std::vector<uint8_t> bytes;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return bytes;
  for (int c = std::fgetc(f); c != EOF; c = std::fgetc(f)) bytes.push_back(static_cast<uint8_t>(c));
  std::fclose(f);
  return bytes;
}

// The spectra the builder cuts consonants by: a tone's energy lands in the band around its frequency,
// and the distance tells a low vowel-like sound from a hiss while a sound is at 0 dB from itself.
TEST(MelCepstrum, PutsEnergyInItsBandAndTellsSoundsApart) {
  auto tone = [](double hz) {
    std::vector<float> x(256);
    for (size_t i = 0; i < x.size(); ++i) x[i] = static_cast<float>(0.3 * std::sin(2 * pi * hz * i / 11025.0));
    return x;
  };
  double low[melBands], high[melBands];
  melBandEnergies(tone(300).data(), 256, low);
  melBandEnergies(tone(4000).data(), 256, high);
  EXPECT_LT(std::max_element(low, low + melBands) - low, 5);
  EXPECT_GT(std::max_element(high, high + melBands) - high, 19);
  std::vector<float> hiss(256);
  std::mt19937 random(3);
  std::uniform_real_distribution<float> uniform(-0.2f, 0.2f);
  for (float& v : hiss) v = uniform(random);
  std::vector<float> vowelLike = tone(300);
  for (size_t i = 0; i < vowelLike.size(); ++i) vowelLike[i] += tone(700)[i] * 0.5f;
  MelCepstrum a = frameCepstrum(vowelLike, 0, low), b = frameCepstrum(hiss, 0, low);
  EXPECT_DOUBLE_EQ(cepstralDistanceDb(a, frameCepstrum(vowelLike, 0, low)), 0.0);
  EXPECT_GT(cepstralDistanceDb(a, b), 25.0);
}

TEST(VoiceWav, WritesExactlyTheHeaderThePlayersSkipAndReadsItBack) {
  TempFile t = tempFile("a.wav");
  const uint8_t samples[] = {128, 200, 56, 128};
  ASSERT_TRUE(writeVoiceWav(t.path.c_str(), samples, sizeof samples));
  std::vector<uint8_t> bytes = readBytes(t.path);
  ASSERT_EQ(bytes.size(), wavHeaderBytes + sizeof samples);
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 44, bytes.end()), std::vector<uint8_t>(samples, samples + 4));
  WavFacts facts;
  std::vector<uint8_t> back;
  ASSERT_EQ(readVoiceWav(t.path.c_str(), facts, back), wavOk);
  EXPECT_EQ(back, std::vector<uint8_t>(samples, samples + 4));
  EXPECT_EQ(facts.rate, 11025);
  EXPECT_EQ(facts.bits, 8);
  EXPECT_EQ(facts.channels, 1);
}

TEST(VoiceWav, RefusesWhatIsNotOurPlainFormat) {
  TempFile t = tempFile("good.wav");
  const uint8_t samples[] = {128, 130, 126, 128};
  ASSERT_TRUE(writeVoiceWav(t.path.c_str(), samples, sizeof samples));
  const std::vector<uint8_t> good = readBytes(t.path);
  struct Case {
    const char* what;
    size_t offset;
    std::vector<uint8_t> bytes;  // written over the good file at offset
    bool truncate;               // keep only offset bytes
    WavCheck expected;
  };
  const Case cases[] = {
      {"short file", 30, {}, true, wavTooShort},
      {"RIFX", 0, {'R', 'I', 'F', 'X'}, false, wavNotRiffWave},
      {"form type", 8, {'A', 'V', 'I', ' '}, false, wavNotRiffWave},
      {"LIST before fmt", 12, {'L', 'I', 'S', 'T'}, false, wavBadFormatChunk},
      {"fmt body of 18", 16, {18, 0, 0, 0}, false, wavBadFormatChunk},
      {"fact before data", 36, {'f', 'a', 'c', 't'}, false, wavBadDataChunk},
      {"data size too big", 40, {5, 0, 0, 0}, false, wavSizeMismatch},
      {"riff size wrong", 4, {0, 0, 0, 0}, false, wavSizeMismatch},
      {"16-bit", 34, {16, 0}, false, wavNotVoiceFormat},
      {"stereo", 22, {2, 0}, false, wavNotVoiceFormat},
      {"22050 Hz", 24, {0x22, 0x56, 0, 0}, false, wavNotVoiceFormat},
      {"not PCM", 20, {3, 0}, false, wavNotVoiceFormat},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> bytes = good;
    if (c.truncate) bytes.resize(c.offset);
    for (size_t i = 0; i < c.bytes.size(); ++i) bytes[c.offset + i] = c.bytes[i];
    writeBytes(t.path, bytes);
    WavFacts facts;
    std::vector<uint8_t> out;
    EXPECT_EQ(readVoiceWav(t.path.c_str(), facts, out), c.expected) << c.what;
    EXPECT_TRUE(out.empty()) << c.what;
  }
  WavFacts facts;
  std::vector<uint8_t> out;
  EXPECT_EQ(readVoiceWav((t.path + ".missing").c_str(), facts, out), wavCannotOpen);
}

}  // namespace
