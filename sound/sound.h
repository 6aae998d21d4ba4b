// Sound output: sample buffers played on the wave output device through a queue of at most 8 blocks,
// and RIFF WAVE files.
#pragma once
#include <cstdint>

#include "platform/platform.h"

// Playback settings (module state, set by resetSoundDefaults).
struct SoundSettings {
  bool stopOnKey;        // a waiting key stops all sound
  bool fileNoWait;       // playWavFile returns once its sound is queued
  bool raiseRate;        // every buffer plays at 1.5 times its rate
  bool compressPeriods;  // 8-bit mono blocks are shortened by changeRate
};
SoundSettings& soundSettings();

void resetSoundDefaults();
// Queues the buffer in blocks of at most 8192 bytes; 0, or the waveOutOpen error. With compressPeriods
// the caller's buffer is changed in place.
int16_t playSamples(uint8_t* buffer, uint16_t length, int32_t rate, uint16_t bits, uint16_t channels);
bool soundIsPlaying();
void stopSound();
// 0 when played (or nothing to play), -1 when the file does not open or is no playable WAV file, else
// the wave open error.
int16_t playWavFile(const char* path);

// Inner operations, public for the tests.
UINT selectWaveFormat(int16_t device, int32_t rate, uint16_t bits, uint16_t channels);
UINT openWaveOut();
bool queueBlock(const uint8_t* data, uint16_t length);
void blockDone(HWND window, WPARAM device, LPARAM header);
uint16_t changeRate(uint8_t* block, uint16_t length);
int16_t queuedBlockCount();
