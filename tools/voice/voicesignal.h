// The sound processing of the voice builder: the 22050 to 11025 Hz rate change, silence trimming,
// loudness levelling with a peak limiter, 8-bit conversion, and the measures the build's checks use.
// Float samples are full scale at 1.0; 8-bit samples are unsigned with silence at 128.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

constexpr int32_t engineRateHz = 22050;
// Half the low-pass filter's length in taps at 22050 Hz (the filter has 2 * this + 1 taps).
constexpr int32_t halfFilterTaps = 127;
constexpr double filterCutoffHz = 5300.0;
// Frames in which loudness is judged: 5 ms at 11025 Hz.
constexpr size_t levelFrameSamples = 55;
// Frames within this many dB of the loudest frame make the "active" part whose RMS is levelled.
constexpr double activeFrameDb = 20.0;
// Frames within this many dB of the loudest frame count as sound when silence is trimmed.
constexpr double audibleFrameDb = 45.0;
// An 8-bit sample this far from 128 or more is sound when edges are measured.
constexpr int32_t audibleSampleSteps = 2;

// Low-passes at filterCutoffHz (Kaiser-windowed sinc, about 80 dB stop band) and keeps every second
// sample: 22050 Hz 16-bit in, 11025 Hz float out.
void halveRate(const int16_t* in, size_t count, std::vector<float>& out);

struct SpeechMeasure {
  size_t length;           // samples
  size_t leadingSilence;   // samples before the first audible one
  size_t trailingSilence;  // samples after the last audible one
  size_t activeSamples;    // samples in the active frames
  double activeRms;        // RMS of the active frames, full scale 1.0
  double peak;             // largest absolute sample, full scale 1.0
  size_t clipped;          // 8-bit samples at 0 or 255 (0 for float input)
};
// Measures float samples; the edges use audibleSampleSteps of an 8-bit step.
void measureSpeech(const float* samples, size_t count, SpeechMeasure& measure);
// Measures 8-bit unsigned samples.
void measureRecording(const uint8_t* samples, size_t count, SpeechMeasure& measure);

// Cuts the silence before the first and after the last audible frame, keeping the given margins, and
// fades the first fadeIn and last fadeOut samples so that the cut makes no click. Silence stays empty.
void trimSilence(std::vector<float>& samples, size_t keepBefore, size_t keepAfter, size_t fadeIn, size_t fadeOut);
// Scales so that the active RMS is targetRms, then limits peaks to peakLimit with a smooth gain
// envelope (no hard clipping), and corrects the level the limiter took away.
void evenLoudness(std::vector<float>& samples, double targetRms, double peakLimit);
// Appends a sine tone with raised-cosine ends (10 ms), amplitude full scale 1.0.
void appendTone(std::vector<float>& samples, double frequencyHz, size_t count, double amplitude);
// Appends count samples of silence.
void appendSilence(std::vector<float>& samples, size_t count);
// Rounds to 8-bit unsigned; values beyond full scale are held at 1 and 255 (the limiter keeps them away).
void toUnsigned8(const std::vector<float>& samples, std::vector<uint8_t>& out);
// The RMS in dB relative to full scale; -200 for silence.
double rmsDb(double rms);

// Pitch periods: the diphone pieces start and end at the start of a period (its quietest point before
// its largest peak, where the wave is nearest zero and flattest), so that joined pieces meet without a
// step and the period-dropping speed-up keeps whole periods.
constexpr size_t shortestPeriodSamples = 60;
constexpr size_t longestPeriodSamples = 160;
// The pitch period around position (autocorrelation over 30 ms), or 0 where the sound is not periodic.
size_t pitchPeriodAt(const std::vector<float>& samples, size_t position);
// The start of the last whole period that begins at or before position; position itself where the sound
// there is not periodic.
size_t periodStartBefore(const std::vector<float>& samples, size_t position);
// Lengthens the end by count samples of the same steady sound. Where it is periodic, the last pitch
// period is repeated, stretched to exactly cycleSamples (0 keeps its own length), and count is rounded up
// to whole cycles: the result ends at a period boundary, and so does what is left when any multiple of
// the cycle is cut from the end. Where it is noise, crossfaded copies of its last 20 ms are added.
void extendSteadily(std::vector<float>& samples, size_t count, size_t cycleSamples);

// Spectra as the measures of tools/measure compare them: mel-frequency cepstral coefficients 1 to 12 of
// a Hann-windowed frame (24 triangular bands from 80 to 5000 Hz on a 512-point transform), and the
// mel-cepstral distance in dB between two of them.
constexpr size_t spectrumFrameSamples = 256;  // 23 ms at 11025 Hz
constexpr size_t melBands = 24;
constexpr size_t melCoefficients = 12;
struct MelCepstrum {
  double c[melCoefficients];
};
// The band energies of count samples from frame (at most 512; fewer are a shorter window).
void melBandEnergies(const float* frame, size_t count, double energies[melBands]);
// The cepstrum of band energies, each held at least at floor (quiet bands would otherwise rule it).
MelCepstrum melCepstrum(const double energies[melBands], double floor);
double cepstralDistanceDb(const MelCepstrum& a, const MelCepstrum& b);
// The cepstrum of the frame of spectrumFrameSamples at position (zeros past the end), with the floor
// 60 dB below the loudest band of reference energies (the energies of the sound it is compared with).
MelCepstrum frameCepstrum(const std::vector<float>& samples, size_t position, const double reference[melBands]);
