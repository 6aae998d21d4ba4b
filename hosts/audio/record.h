// VERBIA_RECORD=FILE.wav: everything the sound device is given, appended to one WAV file, with the
// silences between sounds at their real length. The file is in the format of the first sound; a
// later sound in another format is converted to it (channels mixed or repeated, samples widened or
// narrowed, the rate changed by linear interpolation). The sizes in the header are brought up to date
// after every append, so the file is a whole WAV file at every moment, whatever way the program ends.
// Thread-safe: the device's callback appends, the program's thread starts and stops sounds.
#pragma once
#include <cstdint>

constexpr int recordBufferBytes = 16384;  // converted sound written at once, at most

// Starts recording into path (created, or emptied). False, with one line on standard error, when it
// cannot be created; the program then goes on without recording.
bool recordStart(const char* path);
// Starts recording when VERBIA_RECORD names a file; once per process, later calls do nothing.
void recordFromEnvironment();
// A device starts (or resumes) taking sound in this format at nowUs (microseconds of a steady clock):
// the time since the device was last given sound is recorded as silence (none before the first).
void recordSoundStarts(int rate, int bits, int channels, int64_t nowUs);
// The bytes the device was given at nowUs (whole frames of the format of the last recordSoundStarts).
void recordDeviceGiven(const uint8_t* bytes, uint32_t count, int64_t nowUs);
// Finishes the file and closes it.
void recordStop();
bool recordActive();
