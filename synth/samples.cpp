// The synthesis block: pieces of voice, recordings, silence and noise are appended to it, and it is
// handed to the sound output whenever the next piece would fill it.
#include <cmath>
#include <cstring>

#include "common/files.h"
#include "common/programend.h"
#include "common/random.h"
#include "sound/sound.h"
#include "synth/synth.h"
#include "synth/synthinternal.h"

constexpr int32_t largestRoomRequest = 32767;  // makeRoom takes a signed 16-bit length
constexpr int noiseLowest = 88;                // 128 - 40
constexpr int noiseValues = 80;                // 88..167
constexpr uint8_t silenceSample = 128;
// A length x factor this close below a whole number counts as that number: the factors are decimal
// products (0.9 x 0.9 ...) that binary fractions miss by a few units in the last place.
constexpr double scalingTolerance = 1e-6;

static struct {
  HGLOBAL blockHandle = 0;
  uint8_t* block = nullptr;  // locked synthesis block, null while absent
  bool usingReserve = false;
  int32_t fill = 0;
  SampleSink sink = nullptr;
  PieceObserver pieceObserver = nullptr;
  int64_t flushedTotal = 0;  // samples handed on or dropped by earlier flushes and clears
  SynthSettings settings;
} samples;

// Used only when global memory cannot give the block: speech goes on rather than falling silent.
static uint8_t reserveBlock[synthesisBlockBytes];

SynthSettings& synthSettings() { return samples.settings; }
int32_t blockFill() { return samples.fill; }
bool synthesisBlockPresent() { return samples.block != nullptr; }
const uint8_t* synthesisBlockBytesForTest() { return samples.block; }
void clearSynthesisBlock() {
  samples.flushedTotal += samples.fill;
  samples.fill = 0;
}
void setSampleSink(SampleSink sink) { samples.sink = sink; }
void setPieceObserver(PieceObserver observer) { samples.pieceObserver = observer; }
int64_t samplesGathered() { return samples.flushedTotal + samples.fill; }

static void tellPiece(int64_t start) {
  if (samples.pieceObserver != nullptr) {
    samples.pieceObserver(start, static_cast<int32_t>(samplesGathered() - start));
  }
}

void obtainSynthesisBlock() {
  if (samples.block != nullptr) return;
  samples.blockHandle = GlobalAlloc(GMEM_MOVEABLE | GMEM_SHARE, synthesisBlockBytes);
  if (samples.blockHandle != 0) samples.block = static_cast<uint8_t*>(GlobalLock(samples.blockHandle));
  if (samples.block == nullptr) {
    if (samples.blockHandle != 0) GlobalFree(samples.blockHandle);
    samples.blockHandle = 0;
    samples.block = reserveBlock;
    samples.usingReserve = true;
  }
  samples.fill = 0;
}

void releaseSynthesisBlock() {
  if (samples.block == nullptr) return;
  if (!samples.usingReserve) {
    GlobalUnlock(samples.blockHandle);
    GlobalFree(samples.blockHandle);
  }
  samples.blockHandle = 0;
  samples.block = nullptr;
  samples.usingReserve = false;
  samples.fill = 0;
}

void setSynthTuning(int16_t cut, int16_t minKeep, int16_t pause, bool compress, bool raise) {
  samples.settings.diphoneCut = cut;
  samples.settings.diphoneMinKeep = minKeep;
  samples.settings.wordPause = pause;
  soundSettings().compressPeriods = compress;
  soundSettings().raiseRate = raise;
}

void resetSynthDefaults() {
  SynthSettings& s = samples.settings;
  s.diphoneDatabaseName = shortText("DIFONES2");
  s.wordPause = 100;
  s.commaPause = 6000;
  s.periodPause = 10000;
  s.semicolonPause = 8000;
  s.colonPause = 10000;
  setSynthTuning(400, 0, 100, false, false);
  markDatabaseAbsent();
  releaseSynthesisBlock();
}

void makeRoom(int16_t length) {
  if (samples.fill + length >= synthesisBlockBytes) flushSamples();
}

void flushSamples() {
  if (samples.fill == 0 || samples.block == nullptr) return;
  uint16_t length = static_cast<uint16_t>(samples.fill);
  if (samples.sink != nullptr) {
    samples.sink(samples.block, length);
  } else {
    playSamples(samples.block, length, synthRate, 8, 1);
  }
  samples.flushedTotal += samples.fill;
  samples.fill = 0;
}

// Room for count more bytes, count at most largestRoomRequest; the address to write them at.
static uint8_t* reserve(int32_t count) {
  makeRoom(static_cast<int16_t>(count));
  return samples.block + samples.fill;
}

void appendPause(int16_t samplesWanted) {
  int steps = samplesWanted / pauseStepBytes;
  if (samples.block == nullptr) return;
  for (int i = 0; i < steps; ++i) {
    std::memset(reserve(pauseStepBytes), silenceSample, pauseStepBytes);
    samples.fill += pauseStepBytes;
  }
}

void appendNoise() {
  if (samples.block == nullptr) return;
  uint8_t* out = reserve(noiseBytes);
  for (int i = 0; i < noiseBytes; ++i) out[i] = static_cast<uint8_t>(noiseLowest + randomBelow(noiseValues));
  samples.fill += noiseBytes;
}

// Reads count bytes from file position offset into the block, in parts that the room check can take,
// so that a piece of any length is heard whole and never overflows the block.
static void appendFromFile(HFILE file, int32_t offset, int32_t count, const char* place) {
  if (_llseek(file, offset, 0) != offset) fatalRuntimeError(errorDiskRead, place);
  while (count > 0) {
    int32_t part = count > largestRoomRequest ? largestRoomRequest : count;
    uint8_t* out = reserve(part);
    UINT got = _lread(file, out, static_cast<UINT>(part));
    if (got != static_cast<UINT>(part)) fatalRuntimeError(errorDiskRead, place);
    samples.fill += part;
    count -= part;
  }
}

bool appendRecordedUnit(const ShortText& name) {
  ShortText path = samples.settings.synthLettersDirectory;
  ShortText cut = name;
  textTruncate(cut, groupNameLimit);
  textAppend(path, cut);
  textAppend(path, ".wav");
  HFILE file = openFileForReading(path);
  if (file == HFILE_ERROR) return false;
  int32_t size = fileSize(file);
  if (size < 0) fatalRuntimeError(errorDiskRead, "appendRecordedUnit");
  // A file no longer than its header holds no samples: found, and silent.
  int32_t count = size - recordedUnitHeaderBytes;
  int64_t start = samplesGathered();
  if (count > 0 && samples.block != nullptr) appendFromFile(file, recordedUnitHeaderBytes, count, "appendRecordedUnit");
  _lclose(file);
  tellPiece(start);
  return true;
}

int32_t cutLength(int32_t size, bool whole, int nameLength) {
  int32_t n = size;
  if (!whole && nameLength > 2) {
    const SynthSettings& s = samples.settings;
    n = size - s.diphoneCut;
    if (n < s.diphoneMinKeep) n = size < s.diphoneMinKeep ? size : s.diphoneMinKeep;
  }
  // A negative least length can leave less than nothing, a negative cut more than the piece: neither
  // may reach the read, which would take a neighbour's samples.
  if (n < 0) n = 0;
  if (n > size) n = size;
  return n;
}

int32_t scaledLength(int32_t length, double factor) {
  if (!(factor > 0)) return 0;
  double product = static_cast<double>(length) * factor;
  int32_t n = static_cast<int32_t>(std::floor(product + scalingTolerance));
  if (n < 0) n = 0;
  if (n > length) n = length;
  return n;
}

bool appendDiphone(const ShortText& name, bool whole, double factor) {
  DiphoneRecord record;
  if (!findDiphone(name, record)) return false;
  ShortText cut = name;
  textTruncate(cut, groupNameLimit);
  int32_t n = scaledLength(cutLength(record.size, whole, cut.length), factor);
  if (samples.block == nullptr) return true;
  int64_t start = samplesGathered();
  if (n == 0) {
    readDataBytes(record.offset, 0, nullptr);  // the positioning still tests the record
    tellPiece(start);
    return true;
  }
  int32_t done = 0;
  while (done < n) {
    int32_t part = n - done > largestRoomRequest ? largestRoomRequest : n - done;
    uint8_t* out = reserve(part);
    readDataBytes(record.offset + done, part, out);
    samples.fill += part;
    done += part;
  }
  tellPiece(start);
  return true;
}
