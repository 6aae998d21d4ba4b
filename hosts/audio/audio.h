// The real sound device on SDL2 audio, for the hosts that have sound (terminal, window, headless).
// A host plugs these four functions into the audio entries of its HostBootstrap. The device runs in
// callback mode over our own queue of blocks, so that each block's done notice is posted
// (platformPostAudioDone) when its last byte has been handed to the device, and a reset can return
// every pending block at once.
#pragma once
#include <cstdint>

constexpr int audioQueueCapacity = 64;  // blocks pending at once; the sound output keeps at most 8

// Opens the default device (SDL's choice, see README.md) in this PCM format: 8 bits unsigned, 16 or
// 32 bits signed little-endian, 1 to 8 channels, 1000 to 384000 samples per second; SDL converts to
// what the hardware takes. False when there is no device or the format cannot be had. An open device
// is closed first.
bool hostAudioOpen(int rate, int bits, int channels);
// Queues one block. The bytes must stay valid until its done notice is posted; the notice is posted
// exactly once, in the order written. With no device open, or the queue full (never with the sound
// output's 8 blocks), the block is dropped and its notice posted at once.
void hostAudioWrite(const uint8_t* data, uint32_t bytes, uintptr_t tag);
// Drops every block not yet handed to the device; each gets its done notice before this returns.
void hostAudioReset();
// Closes the device; blocks still pending are dropped with their notices. The SDL device itself is
// paused and kept for a second, so that reopening it in the same format costs nothing.
void hostAudioClose();
// Closes the device and lets SDL's audio go; for a host's shutdown.
void hostAudioShutdown();

// Inspection, for tests: an SDL device is open (playing, or parked after a close).
bool hostAudioDeviceHeld();
