// The period-dropping speed-up of voiced 8-bit sound: between two peaks one pitch period apart the
// sound is kept, the period before them is dropped, so the pitch stays and the length nearly halves.
#include <cstdint>
#include <cstring>

#include "sound/sound.h"

namespace {

constexpr int minimumLength = 1000;  // shorter blocks are left alone
constexpr int firstMarkFrom = 200;   // where the first peak is looked for
constexpr int firstMarkTo = 330;
constexpr int periodShortest = 80;  // samples: about 138 Hz at 11025 samples per second
constexpr int periodLongest = 130;  // samples: about 85 Hz
constexpr int walkMargin = 260;     // two longest periods: what a pass may read past its start
constexpr int tailTolerance = 20;   // the tail runs on until the sound is this near silence
constexpr int silence = 128;

// Position of the largest sample of [from, to] (the first of equals); -1 when every sample is 0.
int greatestSample(const uint8_t* block, int from, int to) {
  int best = -1;
  int bestValue = 0;
  for (int i = from; i <= to; ++i) {
    if (block[i] > bestValue) {
      bestValue = block[i];
      best = i;
    }
  }
  return best;
}

}  // namespace

uint16_t changeRate(uint8_t* block, uint16_t length) {
  const int n = length;
  if (n < minimumLength) return length;

  // A window of nothing but zeros has no peak: its first position stands in for one, so the walk
  // treats dead air as an 80-sample period, always advances, and the writer never passes the reader.
  int p = greatestSample(block, firstMarkFrom, firstMarkTo);
  if (p < 0) p = firstMarkFrom;
  int readPos = p;
  int writePos = p;
  while (readPos < n - walkMargin) {
    int a = greatestSample(block, readPos + periodShortest, readPos + periodLongest);
    if (a < 0) a = readPos + periodShortest;
    int b = greatestSample(block, a + periodShortest, a + periodLongest);
    if (b < 0) b = a;
    int kept = b - a + 1;
    std::memmove(block + writePos, block + a, static_cast<size_t>(kept));
    writePos += kept;
    readPos = b;
  }
  // Let the last kept period die away instead of cutting it off mid-swing.
  while (writePos < n && readPos < n) {
    int here = block[writePos];
    if (here - silence <= tailTolerance && silence - here <= tailTolerance) break;
    block[writePos] = block[readPos];
    ++writePos;
    ++readPos;
  }
  return static_cast<uint16_t>(writePos);
}
