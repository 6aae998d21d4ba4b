// WAV files: the chunk walk over real-world oddities (the expected result worked out from each file's
// chunk listing), the blocks a data chunk is handed over in, and the waits around a file.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/sound/soundtest.h"

namespace {

using WavFile = SoundTest;

// A file that can't be opened gives an empty vector and no error of its own; the sample set test
// notices it by comparing the size with the manifest.
std::vector<uint8_t> readHostFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Only a is folded to small letters, so b has to be given in them: "FMT " matches "fmt ", while
// "FMT " as b would match nothing. A tag the listing writes with more or fewer than four
// characters is simply unequal.
bool sameLetters(const std::string& a, const char* b) {
  if (a.size() != 4) return false;
  for (int i = 0; i < 4; ++i) {
    char x = a[static_cast<size_t>(i)], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x + 32);
    if (x != y) return false;
  }
  return true;
}

// The device's own verdict on a format, asked the way the sound output opens it.
UINT openResult(int32_t rate, uint16_t bits, uint16_t channels) {
  PCMWAVEFORMAT f = {};
  f.wf.wFormatTag = WAVE_FORMAT_PCM;
  f.wf.nChannels = channels;
  f.wf.nSamplesPerSec = static_cast<DWORD>(rate);
  // Whole bytes per sample times channels: 16 bits in stereo give 16 / 8 * 2 = 4, and at 44100
  // samples per second 176400 bytes per second below.
  f.wf.nBlockAlign = static_cast<WORD>(bits / 8 * channels);
  f.wf.nAvgBytesPerSec = static_cast<DWORD>(rate) * f.wf.nBlockAlign;
  f.wBitsPerSample = bits;
  HWAVEOUT h = 0;
  // WAVE_ALLOWSYNC lets a synchronous driver be opened as well; without it such a device would
  // answer with an error that has nothing to do with the format.
  UINT result = waveOutOpen(&h, WAVE_MAPPER, &f.wf, consoleWindow(), 0, CALLBACK_WINDOW | WAVE_ALLOWSYNC);
  // Only the verdict is wanted, so the handle is given back before playWavFile needs the device.
  if (result == 0) waveOutClose(h);
  return result;
}

// Where nothing is to be heard both sizes are 0, so comparing the heard bytes with the file covers
// an empty range.
struct Expectation {
  int16_t result;
  size_t dataOffset;  // where the heard bytes start in the file
  size_t heardBytes;
};

// Gives -1 when the key is absent. The search runs to the end of the text, so a caller that wants
// one chunk's value must pass that chunk's part alone.
long numberAfter(const std::string& text, size_t at, const char* key) {
  size_t k = text.find(key, at);
  return k == std::string::npos ? -1 : std::strtol(text.c_str() + k + std::strlen(key), nullptr, 10);
}

// The walk, read off the chunk listing: "len=N MAGIC ... | [offset]'tag':size [flags] ...".
Expectation expectationFromListing(const std::string& dump) {
  Expectation none = {-1, 0, 0};
  long length = numberAfter(dump, 0, "len=");
  // Twelve bytes are the RIFF tag, its size and the form type; a shorter file has no room for
  // them.
  if (dump.find("short-header") != std::string::npos || length < 12) return none;
  size_t magicAt = dump.find(' ') + 1;
  if (!sameLetters(dump.substr(magicAt, 4), "riff")) return none;
  size_t at = dump.find('|');
  bool first = true;
  int32_t rate = 0;
  uint16_t bits = 0, channels = 0;
  while (at != std::string::npos && (at = dump.find(" [", at)) != std::string::npos) {
    size_t close = dump.find(']', at);
    long offset = std::strtol(dump.c_str() + at + 2, nullptr, 10);
    // The quote is whatever character follows the bracket, and the tag ends at its next
    // occurrence. In " [36]'data':3000" the tag starts two past the bracket, and the size two past
    // the closing quote, behind the colon.
    char quote = dump[close + 1];
    size_t tagEnd = dump.find(quote, close + 2);
    std::string tag = dump.substr(close + 2, tagEnd - close - 2);
    long size = std::strtol(dump.c_str() + tagEnd + 2, nullptr, 10);
    size_t next = dump.find(" [", tagEnd);
    // Cut off before the next chunk's entry, so that an overrun or a sample rate noted there isn't
    // taken for this chunk's.
    std::string flags = dump.substr(tagEnd, next == std::string::npos ? std::string::npos : next - tagEnd);
    bool overruns = flags.find("OVERRUNS_FILE") != std::string::npos;
    // Moved on before the branches below, because the format chunk leaves by continue; npos after
    // the last chunk ends the loop.
    at = next;
    if (first) {
      // The format chunk must come first, hold the 16 bytes of the values, and be all there.
      if (offset != 12 || !sameLetters(tag, "fmt ") || size < 16 || overruns) return none;
      channels = static_cast<uint16_t>(numberAfter(flags, 0, " ch="));
      rate = static_cast<int32_t>(numberAfter(flags, 0, " sr="));
      bits = static_cast<uint16_t>(numberAfter(flags, 0, " bps="));
      first = false;
      continue;
    }
    if (sameLetters(tag, "data")) {
      // The 8 bytes are the chunk's tag and size. A file of 2044 bytes with its data chunk at 36
      // has 2000 bytes available, even if the chunk claims 3000.
      long available = length - (offset + 8);
      size_t heard = static_cast<size_t>(available < size ? available : size);
      // Decided before the device is asked: an empty data chunk gives 0 even in a format the
      // device would refuse.
      if (heard == 0) return {0, 0, 0};
      UINT open = openResult(rate, bits, channels);
      return {static_cast<int16_t>(open), static_cast<size_t>(offset + 8), open == 0 ? heard : 0};
    }
    // Only a data chunk may run past the file's end, and it has been dealt with above; behind any
    // other one there is no next chunk to find.
    if (overruns) return none;
  }
  return none;
}

// Each manifest row supplies the file name (column 0), its size (5), a remark for the failure
// message (10) and the chunk listing (11) from which the expected result is worked out,
// independently of the player's own reading of the file.
TEST_F(WavFile, EveryFileOfTheSampleSetGivesTheResultItsChunksCallFor) {
  const std::string folder = std::string(VERBIA_SOURCE_DIR) + "/tests/sound/wavfiles/";
  std::ifstream manifest(folder + "MANIFEST.tsv");
  ASSERT_TRUE(manifest.good());
  std::string line;
  std::getline(manifest, line);  // the column names
  int files = 0, played = 0;
  while (std::getline(manifest, line)) {
    std::vector<std::string> columns;
    std::stringstream split(line);
    for (std::string column; std::getline(split, column, '\t');) columns.push_back(column);
    ASSERT_GE(columns.size(), 12u) << line;
    const std::string& name = columns[0];
    SCOPED_TRACE(name + ": " + columns[10]);
    std::vector<uint8_t> bytes = readHostFile(folder + name);
    // Stops if the file on disk isn't the one the manifest describes, since its listing would then
    // predict the wrong result.
    ASSERT_EQ(std::to_string(bytes.size()), columns[5]);

    Expectation expected = expectationFromListing(columns[11]);
    heardBlocks().clear();
    // A short name of its own: a path of the shared data folder can be longer than the file layer takes.
    char shortName[16];
    std::snprintf(shortName, sizeof shortName, "F%02d.WAV", files);
    std::string path = writeDosFile(shortName, bytes);
    EXPECT_EQ(playWavFile(path.c_str()), expected.result);
    std::vector<uint8_t> heard = heardBytes();
    // Must be fatal: the comparison below reads as many file bytes as were heard, and a surplus
    // could run past the end of the file's bytes.
    ASSERT_EQ(heard.size(), expected.heardBytes);
    EXPECT_TRUE(std::equal(heard.begin(), heard.end(), bytes.begin() + static_cast<long>(expected.dataOffset)))
        << "what is heard is the data chunk's bytes, in order";
    EXPECT_FALSE(soundIsPlaying());
    ++files;
    if (expected.heardBytes > 0) ++played;
  }
  EXPECT_EQ(files, 39);
  // The expectations follow the device's own verdict, so a device that refused every format would
  // satisfy them all in silence; this demands that some files really sound.
  EXPECT_GT(played, 5);
}

// The blocks handed over for a data chunk of size s: 4096 while fewer than 7936 remain, else 8192, or
// what is left when less than the block before; never past the chunk's end.
std::vector<uint16_t> expectedBlocks(uint32_t size) {
  std::vector<uint16_t> blocks;
  // Starting at the full size keeps the first block from counting as smaller than the one before.
  // For 20000 the blocks are 8192, 8192 (11808 remained) and 3616, the last asked for as 4096 and
  // cut to what is left.
  uint32_t remaining = size, previous = size;
  while (remaining > 0) {
    uint32_t block = remaining < 7936 ? 4096 : (previous > remaining ? remaining : 8192);
    previous = block;
    uint32_t taken = block < remaining ? block : remaining;
    blocks.push_back(static_cast<uint16_t>(taken));
    remaining -= taken;
  }
  return blocks;
}

TEST_F(WavFile, ADataChunkIsHandedOverInTheBlocksOfItsSize) {
  // Worked out by hand to check expectedBlocks itself before it judges the player. The two arrays
  // run in parallel, so a new size needs its blocks at the same place.
  const std::vector<uint16_t> byTable[] = {{1},    {4096},    {4096, 1},          {4096, 3839}, {7936},
                                           {8192}, {8192, 1}, {8192, 8192, 3616}, {8192, 7936}};
  const uint32_t sizes[] = {1, 4096, 4097, 7935, 7936, 8192, 8193, 20000, 16128};
  for (size_t i = 0; i < std::size(sizes); ++i) {
    EXPECT_EQ(expectedBlocks(sizes[i]), byTable[i]) << sizes[i];
  }
  for (uint32_t size :
       {1u, 4095u, 4096u, 4097u, 7935u, 7936u, 8191u, 8192u, 8193u, 12000u, 16384u, 16385u, 20000u, 24064u, 65536u}) {
    for (bool chunkBehind : {false, true}) {
      SCOPED_TRACE(testing::Message() << size << (chunkBehind ? " with a chunk behind the data" : ""));
      heardBlocks().clear();
      std::vector<uint8_t> data = countingBytes(size, size);
      std::vector<uint8_t> file = simpleWav(data);
      // The filler 0xEE lies where a full-sized last block would read on: with 4097 bytes of data,
      // the second block has 1 byte left to take out of 4096.
      if (chunkBehind) appendChunk(file, "LIST", std::vector<uint8_t>(300, 0xEE));
      std::string path = writeDosFile("BLOCKS.WAV", file);
      soundSettings().fileNoWait = true;  // the blocks, not the time they take
      EXPECT_EQ(playWavFile(path.c_str()), 0);
      EXPECT_EQ(heardLengths(), expectedBlocks(size));
      EXPECT_EQ(heardBytes(), data) << "the data and nothing behind it";
      // With fileNoWait the sound is still playing here, and the next file would wait for it:
      // nearly six seconds after 65536 samples.
      stopSound();
      drainSound();
    }
  }
}

// Files that stretch the format, made to measure.
TEST_F(WavFile, TheWalkTakesWhatTheFormatAllowsAndRefusesWhatItCannotRead) {
  std::vector<uint8_t> data = countingBytes(3000);
  auto withChunks = [&](std::vector<uint8_t> file, uint32_t fmtSize, const std::vector<std::vector<uint8_t>>& between,
                        const char* dataTag = "data") {
    // formatBody cuts or zero-fills to fmtSize: 15 loses the last byte of the bits per sample,
    // 9000 adds zeros behind the 16 bytes of values.
    appendChunk(file, "fmt ", formatBody(11025, 8, 1, fmtSize));
    for (const std::vector<uint8_t>& chunk : between) file.insert(file.end(), chunk.begin(), chunk.end());
    appendChunk(file, dataTag, data);
    return file;
  };
  auto chunk = [](const char* tag, size_t size) {
    std::vector<uint8_t> c;
    appendChunk(c, tag, std::vector<uint8_t>(size, 0x55));
    return c;
  };
  std::vector<uint8_t> truncatedData = simpleWav(data);
  // The headers take 44 bytes, so 2044 remain: the data chunk still claims 3000 bytes but holds
  // 2000.
  truncatedData.resize(truncatedData.size() - 1000);
  std::vector<uint8_t> headerLast = riffHeader();
  appendChunk(headerLast, "fmt ", formatBody(11025, 8, 1));
  putLe(headerLast, 0x61746164, 4);  // "data"
  putLe(headerLast, 5000, 4);
  std::vector<uint8_t> overlong = chunk("LIST", 50);
  overlong[4] = 0xA0;  // claims 100000 bytes, far more than the file holds
  overlong[5] = 0x86;
  overlong[6] = 0x01;
  std::vector<uint8_t> bigSkip = withChunks(riffHeader(), 16, {overlong});

  struct Case {
    const char* name;
    std::vector<uint8_t> file;
    int16_t result;
    size_t heard;
  };
  const Case cases[] = {
      {"tags in small letters, any form type", withChunks(riffHeader("riff", "XYZW"), 16, {}, "DaTa"), 0, 3000},
      {"a list and an odd-sized chunk with its pad",
       withChunks(riffHeader(), 16, {chunk("LIST", 26), chunk("junk", 7)}), 0, 3000},
      {"a chunk larger than the work buffer", withChunks(riffHeader(), 16, {chunk("PAD ", 12236)}), 0, 3000},
      {"a format chunk larger than the work buffer", withChunks(riffHeader(), 9000, {}), 0, 3000},
      {"a format chunk of 18 bytes", withChunks(riffHeader(), 18, {}), 0, 3000},
      {"a format chunk of 15 bytes", withChunks(riffHeader(), 15, {}), -1, 0},
      {"a format chunk of 0 bytes", withChunks(riffHeader(), 0, {}), -1, 0},
      {"a chunk claiming more than the file", bigSkip, -1, 0},
      {"no data chunk", withChunks(riffHeader(), 16, {}, "dota"), -1, 0},
      {"a data chunk longer than the file", truncatedData, 0, 2000},
      {"a data chunk header last in the file", headerLast, 0, 0},
      {"an empty file", {}, -1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    heardBlocks().clear();
    std::string path = writeDosFile("CASE.WAV", c.file);
    EXPECT_EQ(playWavFile(path.c_str()), c.result);
    std::vector<uint8_t> heard = heardBytes();
    EXPECT_EQ(heard.size(), c.heard);
    // Every case that sounds carries the same data, so what is heard must be its beginning, whole
    // or cut short.
    EXPECT_TRUE(std::equal(heard.begin(), heard.end(), data.begin()));
  }
}

TEST_F(WavFile, AMissingFileFailsAtOnceEvenWhileSoundPlays) {
  // One second of silence, 128 being the rest level of 8-bit samples.
  std::vector<uint8_t> buffer(11025, 128);
  ASSERT_EQ(playSamples(buffer.data(), 11025, 11025, 8, 1), 0);
  uint64_t t0 = nowMs();
  EXPECT_EQ(playWavFile("C:\\NOWHERE\\NONE.WAV"), -1);
  EXPECT_EQ(playWavFile(""), -1);
  // Far below the second still playing, so the missing file must be noticed before any wait for
  // the earlier sound.
  EXPECT_LT(nowMs() - t0, 50u);
  EXPECT_TRUE(soundIsPlaying());
}

TEST_F(WavFile, AnUnplayableFileStillWaitsForTheEarlierSound) {
  std::vector<uint8_t> buffer(11025, 128);
  ASSERT_EQ(playSamples(buffer.data(), 11025, 11025, 8, 1), 0);
  uint64_t t0 = nowMs();
  std::string path = writeDosFile("JUNK.WAV", std::vector<uint8_t>(100, 'x'));
  EXPECT_EQ(playWavFile(path.c_str()), -1);
  // Unlike a missing file, this one opens, and its contents are refused only after the wait. The
  // 50 ms short of a second allow for the time between the start of the sound and t0.
  EXPECT_GE(nowMs() - t0, 950u);
  EXPECT_FALSE(soundIsPlaying());
}

TEST_F(WavFile, FileNoWaitReturnsWhileTheSoundPlays) {
  std::string path = writeDosFile("SECOND.WAV", simpleWav(std::vector<uint8_t>(11025, 128)));
  for (bool noWait : {true, false}) {
    SCOPED_TRACE(noWait ? "fileNoWait" : "waiting");
    soundSettings().fileNoWait = noWait;
    uint64_t t0 = nowMs();
    EXPECT_EQ(playWavFile(path.c_str()), 0);
    EXPECT_EQ(soundIsPlaying(), noWait);
    if (noWait) {
      EXPECT_LT(nowMs() - t0, 100u);
    } else {
      EXPECT_GE(nowMs() - t0, 980u);
    }
    // Otherwise the second pass would also wait for the first pass's sound, and its time would
    // prove nothing about its own.
    drainSound();
  }
}

TEST_F(WavFile, AWaitingKeyLeavesTheWholeFileUnheardAndTheKeyWaiting) {
  std::string path = writeDosFile("LONG.WAV", simpleWav(std::vector<uint8_t>(60000, 128)));
  pressKey('x');
  uint64_t t0 = nowMs();
  // Being skipped for a key is no failure, so the result is 0 although no block reached the
  // device.
  EXPECT_EQ(playWavFile(path.c_str()), 0);
  EXPECT_TRUE(heardBlocks().empty());
  EXPECT_LT(nowMs() - t0, 200u);
  EXPECT_FALSE(soundIsPlaying());
  ASSERT_TRUE(keyPressed());
  EXPECT_EQ(readKey(), 'x');
}

TEST_F(WavFile, ASixteenBitStereoFilePlaysInItsOwnFormatAndTheNextWaitsForIt) {
  // 44100 * 4 / 2 = 88200 bytes, half a second at 4 bytes per sample pair.
  std::string stereo = writeDosFile("STEREO.WAV", simpleWav(countingBytes(44100 * 4 / 2), 44100, 16, 2));
  std::string mono = writeDosFile("MONO.WAV", simpleWav(countingBytes(1000)));
  // The setting drops only the wait after a file's own sound; the mono file must still wait for
  // the stereo one, as a device opened for one format can't take the other's blocks.
  soundSettings().fileNoWait = true;
  uint64_t t0 = nowMs();
  ASSERT_EQ(playWavFile(stereo.c_str()), 0);
  ASSERT_EQ(playWavFile(mono.c_str()), 0);
  EXPECT_GE(nowMs() - t0, 480u) << "the mono file waited for the half second of stereo";
  ASSERT_FALSE(heardBlocks().empty());
  EXPECT_EQ(heardBlocks().front().format.bits, 16);
  EXPECT_EQ(heardBlocks().front().format.channels, 2);
  EXPECT_EQ(heardBlocks().front().format.rate, 44100);
  EXPECT_EQ(heardBlocks().back().format.bits, 8);
}

}  // namespace
