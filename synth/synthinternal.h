// Calls between the synthesiser's own files; nothing outside synth/ uses them.
#pragma once
#include <cstdint>

// Positions the data file at offset and reads count bytes; a failure is the fatal run-time error.
void readDataBytes(int32_t offset, int32_t count, uint8_t* destination);
// Takes the 65535-byte synthesis block (loadSpeechData) and gives it back (freeSpeechData).
void obtainSynthesisBlock();
void releaseSynthesisBlock();
// Forgets the index and closes the data file (start-up).
void markDatabaseAbsent();
