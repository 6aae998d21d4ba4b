#include "tools/voice/voicesignal.h"

#include "tools/voice/voicewav.h"

#include <algorithm>
#include <cmath>
#include <complex>

namespace {

constexpr double pi = 3.14159265358979323846;
constexpr double kaiserBeta = 8.0;

// Modified Bessel function of the first kind, order 0, by its power series (converges fast for beta 8).
double besselI0(double x) {
  double sum = 1.0;
  double term = 1.0;
  for (int k = 1; k < 60; ++k) {
    term *= (x / (2.0 * k)) * (x / (2.0 * k));
    sum += term;
    if (term < sum * 1e-17) break;
  }
  return sum;
}

struct FilterState {
  bool made;
  float taps[2 * halfFilterTaps + 1];
};
FilterState filter;

void makeFilter() {
  if (filter.made) return;
  const double fc = filterCutoffHz / engineRateHz;  // cycles per sample
  const double i0Beta = besselI0(kaiserBeta);
  double sum = 0.0;
  for (int32_t k = -halfFilterTaps; k <= halfFilterTaps; ++k) {
    double sinc = k == 0 ? 2.0 * fc : std::sin(2.0 * pi * fc * k) / (pi * k);
    double r = static_cast<double>(k) / halfFilterTaps;
    double window = besselI0(kaiserBeta * std::sqrt(std::max(0.0, 1.0 - r * r))) / i0Beta;
    filter.taps[k + halfFilterTaps] = static_cast<float>(sinc * window);
    sum += sinc * window;
  }
  // Unity gain at 0 Hz.
  for (float& t : filter.taps) t = static_cast<float>(t / sum);
  filter.made = true;
}

std::vector<double> frameRms(const float* x, size_t n) {
  std::vector<double> frames((n + levelFrameSamples - 1) / levelFrameSamples, 0.0);
  for (size_t f = 0; f < frames.size(); ++f) {
    size_t from = f * levelFrameSamples;
    size_t to = std::min(n, from + levelFrameSamples);
    double e = 0.0;
    for (size_t i = from; i < to; ++i) e += static_cast<double>(x[i]) * x[i];
    frames[f] = std::sqrt(e / static_cast<double>(to - from));
  }
  return frames;
}

double dbToRatio(double db) { return std::pow(10.0, db / 20.0); }

double activeRmsOf(const float* x, size_t n, size_t* activeSamples) {
  std::vector<double> frames = frameRms(x, n);
  double loudest = 0.0;
  for (double r : frames) loudest = std::max(loudest, r);
  double energy = 0.0;
  size_t samples = 0;
  if (loudest > 0.0) {
    double gate = loudest * dbToRatio(-activeFrameDb);
    for (size_t f = 0; f < frames.size(); ++f) {
      if (frames[f] < gate) continue;
      size_t count = std::min(n, (f + 1) * levelFrameSamples) - f * levelFrameSamples;
      energy += frames[f] * frames[f] * static_cast<double>(count);
      samples += count;
    }
  }
  if (activeSamples != nullptr) *activeSamples = samples;
  return samples == 0 ? 0.0 : std::sqrt(energy / static_cast<double>(samples));
}

}  // namespace

void halveRate(const int16_t* in, size_t count, std::vector<float>& out) {
  makeFilter();
  out.assign(count / 2, 0.0f);
  const int64_t n = static_cast<int64_t>(count);
  for (size_t o = 0; o < out.size(); ++o) {
    const int64_t centre = static_cast<int64_t>(2 * o);
    double acc = 0.0;
    for (int32_t k = -halfFilterTaps; k <= halfFilterTaps; ++k) {
      int64_t i = centre - k;
      if (i < 0 || i >= n) continue;  // the signal is silent outside what the engine gave
      acc += static_cast<double>(filter.taps[k + halfFilterTaps]) * in[i];
    }
    out[o] = static_cast<float>(acc / 32768.0);
  }
}

void measureSpeech(const float* samples, size_t count, SpeechMeasure& m) {
  m = SpeechMeasure{};
  m.length = count;
  const float edge = static_cast<float>(audibleSampleSteps) / 128.0f - 1e-6f;
  size_t first = count;
  size_t last = 0;
  for (size_t i = 0; i < count; ++i) {
    float a = std::fabs(samples[i]);
    m.peak = std::max(m.peak, static_cast<double>(a));
    if (a >= edge) {
      if (first == count) first = i;
      last = i;
    }
  }
  m.leadingSilence = first;
  m.trailingSilence = first == count ? count : count - 1 - last;
  m.activeRms = activeRmsOf(samples, count, &m.activeSamples);
}

void measureRecording(const uint8_t* samples, size_t count, SpeechMeasure& m) {
  std::vector<float> x(count);
  size_t clipped = 0;
  for (size_t i = 0; i < count; ++i) {
    x[i] = (static_cast<float>(samples[i]) - 128.0f) / 128.0f;
    if (samples[i] == 0 || samples[i] == 255) ++clipped;
  }
  measureSpeech(x.data(), count, m);
  m.clipped = clipped;
}

void trimSilence(std::vector<float>& x, size_t keepBefore, size_t keepAfter, size_t fadeIn, size_t fadeOut) {
  std::vector<double> frames = frameRms(x.data(), x.size());
  double loudest = 0.0;
  for (double r : frames) loudest = std::max(loudest, r);
  if (loudest <= 0.0) {
    x.clear();
    return;
  }
  double gate = loudest * dbToRatio(-audibleFrameDb);
  size_t firstFrame = 0;
  while (frames[firstFrame] < gate) ++firstFrame;
  size_t lastFrame = frames.size() - 1;
  while (frames[lastFrame] < gate) --lastFrame;
  // Inside the edge frames, start at the first sample that is itself above the gate.
  size_t from = firstFrame * levelFrameSamples;
  size_t to = std::min(x.size(), (lastFrame + 1) * levelFrameSamples);
  float sampleGate = static_cast<float>(gate);
  while (from + 1 < to && std::fabs(x[from]) < sampleGate) ++from;
  while (to > from + 1 && std::fabs(x[to - 1]) < sampleGate) --to;
  from = from > keepBefore ? from - keepBefore : 0;
  to = std::min(x.size(), to + keepAfter);
  std::vector<float> kept(x.begin() + static_cast<std::ptrdiff_t>(from), x.begin() + static_cast<std::ptrdiff_t>(to));
  fadeIn = std::min(fadeIn, kept.size());
  fadeOut = std::min(fadeOut, kept.size());
  for (size_t i = 0; i < fadeIn; ++i) kept[i] *= static_cast<float>(0.5 - 0.5 * std::cos(pi * (i + 0.5) / fadeIn));
  for (size_t i = 0; i < fadeOut; ++i)
    kept[kept.size() - 1 - i] *= static_cast<float>(0.5 - 0.5 * std::cos(pi * (i + 0.5) / fadeOut));
  x.swap(kept);
}

void evenLoudness(std::vector<float>& x, double targetRms, double peakLimit) {
  // Gain envelope window: 2 ms each side, long enough to stay inaudible, short enough to keep vowels.
  constexpr size_t limiterReachSamples = 22;
  for (int pass = 0; pass < 3; ++pass) {
    double rms = activeRmsOf(x.data(), x.size(), nullptr);
    if (rms <= 0.0) return;
    double gain = targetRms / rms;
    if (std::fabs(gain - 1.0) < 0.002 && pass > 0) break;
    for (float& v : x) v = static_cast<float>(v * gain);
    // Required gain per sample, spread by a running minimum, then smoothed by a shorter average: every
    // point of the average's window is at most the requirement of its centre, so peaks end up at or
    // below the limit.
    const size_t n = x.size();
    std::vector<float> need(n, 1.0f);
    bool any = false;
    for (size_t i = 0; i < n; ++i) {
      float a = std::fabs(x[i]);
      if (a > peakLimit) {
        need[i] = static_cast<float>(peakLimit / a);
        any = true;
      }
    }
    if (!any) continue;
    std::vector<float> spread(n, 1.0f);
    for (size_t i = 0; i < n; ++i) {
      if (need[i] >= 1.0f) continue;
      size_t lo = i > limiterReachSamples ? i - limiterReachSamples : 0;
      size_t hi = std::min(n - 1, i + limiterReachSamples);
      for (size_t j = lo; j <= hi; ++j) spread[j] = std::min(spread[j], need[i]);
    }
    const size_t half = limiterReachSamples / 2;
    for (size_t i = 0; i < n; ++i) {
      size_t lo = i > half ? i - half : 0;
      size_t hi = std::min(n - 1, i + half);
      double sum = 0.0;
      for (size_t j = lo; j <= hi; ++j) sum += spread[j];
      // Edges of the signal average fewer points; the minimum keeps them safe there too.
      double g = std::min(sum / static_cast<double>(hi - lo + 1), static_cast<double>(need[i]));
      x[i] = static_cast<float>(x[i] * g);
    }
  }
  for (float& v : x) v = std::clamp(v, static_cast<float>(-peakLimit), static_cast<float>(peakLimit));
}

void appendTone(std::vector<float>& x, double frequencyHz, size_t count, double amplitude) {
  constexpr size_t rampSamples = 110;  // 10 ms
  for (size_t i = 0; i < count; ++i) {
    double env = 1.0;
    if (i < rampSamples) env = 0.5 - 0.5 * std::cos(pi * i / rampSamples);
    if (count - 1 - i < rampSamples) env = std::min(env, 0.5 - 0.5 * std::cos(pi * (count - 1 - i) / rampSamples));
    x.push_back(static_cast<float>(amplitude * env * std::sin(2.0 * pi * frequencyHz * i / voiceRateHz)));
  }
}

void appendSilence(std::vector<float>& x, size_t count) { x.insert(x.end(), count, 0.0f); }

void toUnsigned8(const std::vector<float>& x, std::vector<uint8_t>& out) {
  out.resize(x.size());
  for (size_t i = 0; i < x.size(); ++i) {
    long v = std::lround(128.0 + 128.0 * static_cast<double>(x[i]));
    out[i] = static_cast<uint8_t>(std::clamp(v, 1L, 254L));
  }
}

double rmsDb(double rms) { return rms > 0.0 ? 20.0 * std::log10(rms) : -200.0; }

size_t pitchPeriodAt(const std::vector<float>& x, size_t position) {
  constexpr size_t windowSamples = 330;
  if (x.size() < windowSamples + longestPeriodSamples) return 0;
  size_t from = position > windowSamples / 2 ? position - windowSamples / 2 : 0;
  if (from + windowSamples + longestPeriodSamples > x.size()) from = x.size() - windowSamples - longestPeriodSamples;
  double energy = 0.0;
  for (size_t i = from; i < from + windowSamples; ++i) energy += static_cast<double>(x[i]) * x[i];
  if (energy < windowSamples * 1e-5) return 0;  // below -50 dB: silence or a closure
  double best = 0.0;
  std::vector<double> r(longestPeriodSamples + 1, 0.0);
  for (size_t lag = shortestPeriodSamples; lag <= longestPeriodSamples; ++lag) {
    double c = 0.0, e2 = 0.0;
    for (size_t i = from; i < from + windowSamples; ++i) {
      c += static_cast<double>(x[i]) * x[i + lag];
      e2 += static_cast<double>(x[i + lag]) * x[i + lag];
    }
    r[lag] = e2 > 0.0 ? c / std::sqrt(energy * e2) : 0.0;
    best = std::max(best, r[lag]);
  }
  if (best < 0.6) return 0;
  // The shortest lag that nearly matches the best one: the period, not a multiple of it.
  for (size_t lag = shortestPeriodSamples + 1; lag < longestPeriodSamples; ++lag)
    if (r[lag] >= 0.9 * best && r[lag] >= r[lag - 1] && r[lag] >= r[lag + 1]) return lag;
  return 0;
}

namespace {

// The largest sample of [from, to).
size_t peakIn(const std::vector<float>& x, size_t from, size_t to) {
  size_t peak = from;
  for (size_t i = from; i < to && i < x.size(); ++i)
    if (x[i] > x[peak]) peak = i;
  return peak;
}

// Where a period starts: the quietest point of the period before peak (the wave nearest zero and
// flattest there, in the glottis's closed phase), at most a period back; peak when there is no room. Two
// pieces cut at such points meet without a step, where a cut at the steep rise into the main peak leaves
// a step of a third of full scale when the next piece starts softly.
size_t quietStartBefore(const std::vector<float>& x, size_t peak, size_t period) {
  size_t best = peak;
  double bestScore = 1e9;
  for (size_t i = peak; i > 1 && i + period > peak; --i) {
    double score = std::fabs(x[i]) + std::fabs(x[i] - x[i - 1]) + std::fabs(x[i - 1] - x[i - 2]);
    if (score < bestScore) {
      bestScore = score;
      best = i;
    }
  }
  return best;
}

}  // namespace

size_t periodStartBefore(const std::vector<float>& x, size_t position) {
  position = std::min(position, x.size());
  size_t period = pitchPeriodAt(x, position > 80 ? position - 80 : 0);
  if (period == 0 || position < 2 * period) return position;
  // The largest peak of the last period before position, then back to the quiet point before it.
  size_t peak = peakIn(x, position - period, position);
  size_t rise = quietStartBefore(x, peak, period);
  return rise < position ? rise : position;
}

void extendSteadily(std::vector<float>& x, size_t count, size_t cycleSamples) {
  if (count == 0 || x.empty()) return;
  size_t period = pitchPeriodAt(x, x.size() > 200 ? x.size() - 200 : 0);
  if (period != 0 && x.size() >= 3 * period) {
    // Two successive peaks a period apart; the cycle runs between the same offsets before each, so
    // its length is the true period and its ends meet at the quiet point of the period.
    size_t last = peakIn(x, x.size() - period, x.size());
    size_t slack = period / 8;
    size_t previous = peakIn(x, last - period - slack, last - period + slack + 1);
    size_t offset = last - quietStartBefore(x, last, period);
    if (previous >= offset && last - previous >= shortestPeriodSamples) {
      size_t cycleEnd = last - offset;
      size_t cycleStart = previous - offset;
      std::vector<float> own(x.begin() + static_cast<std::ptrdiff_t>(cycleStart),
                             x.begin() + static_cast<std::ptrdiff_t>(cycleEnd));
      std::vector<float> cycle = own;
      if (cycleSamples != 0) {
        // Linear interpolation around the cycle: a change of a few percent in pitch, not heard.
        cycle.assign(cycleSamples, 0.0f);
        for (size_t j = 0; j < cycleSamples; ++j) {
          double at = static_cast<double>(j) * own.size() / cycleSamples;
          size_t i = static_cast<size_t>(at);
          double frac = at - static_cast<double>(i);
          cycle[j] = static_cast<float>(own[i] * (1.0 - frac) + own[(i + 1) % own.size()] * frac);
        }
      }
      x.resize(cycleEnd);
      for (size_t added = 0; added < count; added += cycle.size()) x.insert(x.end(), cycle.begin(), cycle.end());
      return;
    }
  }
  // Noise (or a sound whose periods cannot be followed): overlap-add copies of the last 20 ms.
  constexpr size_t segmentSamples = 220;
  constexpr size_t overlapSamples = 44;
  if (x.size() < segmentSamples) return;
  std::vector<float> segment(x.end() - segmentSamples, x.end());
  size_t added = 0;
  while (added < count) {
    size_t base = x.size() - overlapSamples;
    for (size_t i = 0; i < overlapSamples; ++i) {
      float w = static_cast<float>(0.5 - 0.5 * std::cos(pi * (i + 0.5) / overlapSamples));
      x[base + i] = x[base + i] * (1.0f - w) + segment[i] * w;
    }
    x.insert(x.end(), segment.begin() + overlapSamples, segment.end());
    added += segmentSamples - overlapSamples;
  }
}

namespace {

constexpr size_t transformSamples = 512;
constexpr double lowestBandHz = 80.0;
constexpr double highestBandHz = 5000.0;
constexpr double floorBelowLoudest = 1e-6;  // 60 dB

// In-place radix-2 transform of transformSamples points.
void transform(std::complex<double>* x) {
  const size_t n = transformSamples;
  for (size_t i = 1, j = 0; i < n; ++i) {
    size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(x[i], x[j]);
  }
  for (size_t length = 2; length <= n; length <<= 1) {
    const std::complex<double> step = std::polar(1.0, -2.0 * pi / static_cast<double>(length));
    for (size_t i = 0; i < n; i += length) {
      std::complex<double> w = 1.0;
      for (size_t k = 0; k < length / 2; ++k) {
        std::complex<double> a = x[i + k], b = x[i + k + length / 2] * w;
        x[i + k] = a + b;
        x[i + k + length / 2] = a - b;
        w *= step;
      }
    }
  }
}

double melOf(double hz) { return 2595.0 * std::log10(1.0 + hz / 700.0); }
double hzOfMel(double mel) { return 700.0 * (std::pow(10.0, mel / 2595.0) - 1.0); }

}  // namespace

void melBandEnergies(const float* frame, size_t count, double energies[melBands]) {
  count = std::min(count, transformSamples);
  std::complex<double> x[transformSamples] = {};
  for (size_t i = 0; i < count; ++i) {
    double window =
        count > 1 ? 0.5 - 0.5 * std::cos(2.0 * pi * static_cast<double>(i) / static_cast<double>(count - 1)) : 1.0;
    x[i] = static_cast<double>(frame[i]) * window;
  }
  transform(x);
  // Band edges as transform bins: bands + 2 points evenly spaced on the mel scale.
  size_t bins[melBands + 2];
  for (size_t p = 0; p < melBands + 2; ++p) {
    double mel =
        melOf(lowestBandHz) + (melOf(highestBandHz) - melOf(lowestBandHz)) * static_cast<double>(p) / (melBands + 1);
    bins[p] = static_cast<size_t>(std::floor((transformSamples + 1) * hzOfMel(mel) / voiceRateHz));
  }
  for (size_t b = 0; b < melBands; ++b) {
    size_t left = bins[b], centre = bins[b + 1], right = bins[b + 2];
    double e = 0.0;
    for (size_t k = left; k < centre; ++k)
      e += std::norm(x[k]) * static_cast<double>(k - left) / static_cast<double>(std::max<size_t>(1, centre - left));
    for (size_t k = centre; k < right; ++k)
      e += std::norm(x[k]) * static_cast<double>(right - k) / static_cast<double>(std::max<size_t>(1, right - centre));
    energies[b] = e;
  }
}

MelCepstrum melCepstrum(const double energies[melBands], double floor) {
  double logs[melBands];
  for (size_t b = 0; b < melBands; ++b) logs[b] = 0.5 * std::log(std::max({energies[b], floor, 1e-12}));
  MelCepstrum m{};
  for (size_t k = 1; k <= melCoefficients; ++k) {
    double sum = 0.0;
    for (size_t b = 0; b < melBands; ++b)
      sum += logs[b] * std::cos(pi / melBands * (static_cast<double>(b) + 0.5) * static_cast<double>(k));
    m.c[k - 1] = std::sqrt(2.0 / melBands) * sum;
  }
  return m;
}

double cepstralDistanceDb(const MelCepstrum& a, const MelCepstrum& b) {
  double sum = 0.0;
  for (size_t k = 0; k < melCoefficients; ++k) sum += (a.c[k] - b.c[k]) * (a.c[k] - b.c[k]);
  return 10.0 / std::log(10.0) * std::sqrt(2.0) * std::sqrt(sum);
}

MelCepstrum frameCepstrum(const std::vector<float>& x, size_t position, const double reference[melBands]) {
  float frame[spectrumFrameSamples] = {};
  for (size_t i = 0; i < spectrumFrameSamples && position + i < x.size(); ++i) frame[i] = x[position + i];
  double energies[melBands];
  melBandEnergies(frame, spectrumFrameSamples, energies);
  double loudest = 0.0;
  for (size_t b = 0; b < melBands; ++b) loudest = std::max(loudest, reference[b]);
  return melCepstrum(energies, loudest * floorBelowLoudest);
}
