// Sound output: sample buffers played on the wave output device through a queue of at most 8 blocks,
// and RIFF WAVE files.
#pragma once
#include <cstdint>

#include "platform/platform.h"

constexpr int soundBlockBytes = 8192;     // largest block handed to the device
constexpr int soundQueueBlocks = 8;       // blocks outstanding on the device at most
constexpr int wavWorkBufferBytes = 8192;  // the buffer a WAV file is read through

// Playback settings (module state, set by resetSoundDefaults).
struct SoundSettings {
  bool stopOnKey;        // a waiting key stops all sound
  bool fileNoWait;       // playWavFile returns once its sound is queued
  bool raiseRate;        // every buffer plays at 1.5 times its rate
  bool compressPeriods;  // 8-bit mono blocks are shortened by changeRate
};
// The settings themselves, to be read and changed in place.
SoundSettings& soundSettings();

// The format the device was last opened in (all 0 before the first play).
struct SoundFormat {
  int16_t device;  // always -1, the wave mapper
  int32_t rate;    // samples per second
  uint16_t bits;
  uint16_t channels;
};

// Start-up values: the four settings, no device, no block queued, no format yet.
void resetSoundDefaults();
// Queues the buffer in blocks of at most 8192 bytes; 0, or the waveOutOpen error. With compressPeriods
// the caller's buffer is changed in place. A waiting key (stopOnKey) stops all sound and gives 0.
int16_t playSamples(uint8_t* buffer, uint16_t length, int32_t rate, uint16_t bits, uint16_t channels);
// True while blocks are queued; handles pending messages, closes an idle device, stops on a key.
bool soundIsPlaying();
// Resets (when blocks are queued) and closes the device at once; the returned blocks' notices follow.
void stopSound();
// 0 when played (or nothing to play), -1 when the file does not open or is no playable WAV file, else
// the wave open error. path is a Latin-1 file name for the file layer.
int16_t playWavFile(const char* path);

// Inner operations, public for the tests.
// Drains the old sound when the format changes, then opens the device in the format; the open's result.
UINT selectWaveFormat(int16_t device, int32_t rate, uint16_t bits, uint16_t channels);
// Opens the device in the current format unless it is open; retries a busy device for about 10 s.
UINT openWaveOut();
// Copies one block into global memory and writes it; false when it was not queued (nothing kept).
bool queueBlock(const uint8_t* data, uint16_t length);
// The done notice of one block: unprepares it, frees its memory, and counts it off.
void blockDone(HWND window, WPARAM device, LPARAM header);
// Drops every other pitch period of 8-bit mono sound in place; the new length (never above length).
uint16_t changeRate(uint8_t* block, uint16_t length);
// Called with every block the device accepted, as written (after any shortening), in its format:
// for tools that keep what would be heard, and for tests. nullptr switches it off.
using SoundBlockObserver = void (*)(const uint8_t* data, uint16_t length, const SoundFormat& format);
void setSoundBlockObserver(SoundBlockObserver observer);

int16_t queuedBlockCount();  // blocks written whose done notice is not yet handled
SoundFormat currentSoundFormat();
HWAVEOUT soundDeviceHandle();  // 0 while the device is closed
