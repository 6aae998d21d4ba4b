// The diphone synthesiser: the diphone database (index in memory, data file open), the cutting of a
// phonetic transcription into units and database names, and the synthesis block in which the voice is
// gathered before it goes to the sound output.
#pragma once
#include <cstdint>

#include "common/shorttext.h"
#include "platform/platform.h"

// ---- sizes -------------------------------------------------------------------------------------
constexpr int diphoneRecordBytes = 15;         // bytes of one index record
constexpr int diphoneNameLimit = 8;            // characters of a name in the index
constexpr int diphoneIndexLimitBytes = 65535;  // largest index file that is loaded
constexpr int synthesisBlockBytes = 65535;     // bytes of the synthesis block
constexpr int blockFillLimit = 65534;          // the block never holds more than this
constexpr int groupNameLimit = 12;             // characters of a group or a database name
constexpr int unitLimit = 40;                  // characters of a unit
constexpr int settingsValueBytes = 80;         // buffer of one settings value (79 characters seen)
constexpr int directoryLimit = 80;             // characters of a directory setting
constexpr int databaseNameLimit = 8;           // characters of diphoneDatabaseName
constexpr int recordedUnitHeaderBytes = 44;    // skipped header of a recorded unit file
constexpr int noiseBytes = 300;                // samples of noise for a missing short name
constexpr int pauseStepBytes = 100;            // samples of one step of silence
constexpr int32_t synthRate = 11025;           // samples per second of the voice

// One 15-byte index record, decoded.
struct DiphoneRecord {
  uint8_t nameLength = 0;                // 0..8
  char name[diphoneNameLimit + 1] = {};  // nameLength characters, then NUL
  uint16_t size = 0;                     // sample bytes of the piece
  int32_t offset = 0;                    // position of its first sample in the .DIF file
};

// The synthesiser's settings and tuning, module state (set by resetSynthDefaults, setSynthTuning and
// the speech front end).
struct SynthSettings {
  ShortText diphoneDatabaseName;    // base name of the .IND and .DIF files, at most 8 characters
  ShortText synthLettersDirectory;  // recorded units; ends in a backslash after a load
  ShortText diphoneDirectory;       // databases, rules and exceptions; ends in a backslash after a load
  int16_t diphoneCut = 400;         // samples dropped from the end of a cut piece
  int16_t diphoneMinKeep = 0;       // least length a cut leaves
  int16_t wordPause = 100;          // silence after a unit not ended by a space
  int16_t commaPause = 6000, periodPause = 10000, semicolonPause = 8000, colonPause = 10000;
};
SynthSettings& synthSettings();

// ---- the database --------------------------------------------------------------------------------
// Reads both directories, loads the index of diphoneDatabaseName and opens its data file; true on
// success. The current drive and directories are the same afterwards as before.
bool loadDiphoneDatabase();
// The record named name (cut to 12, a..z as capitals); false when there is none.
bool findDiphone(const ShortText& name, DiphoneRecord& record);
// Reads count bytes from the record's offset into destination; a short read is the fatal run-time error.
void readDiphoneSamples(const DiphoneRecord& record, int32_t count, uint8_t* destination);
// Releases the synthesis block, the rules and exceptions, the data file and the index. Any time, twice.
void freeSpeechData();
// 0 when the database, rules and exceptions are loaded (the synthesis block is then obtained), 1 when
// the database fails, 2 when the rules or the exceptions file does not open.
int loadSpeechData();
// The folder or file that the last failed loadSpeechData could not read (a database's .IND or .DIF,
// regras.rgr, portug.exc, or one of the two folders); empty after a load that succeeded.
const ShortText& speechDataNotLoaded();
// Records in the loaded index (0 when absent) and whether an index is held.
int diphoneRecordCount();
bool diphoneIndexLoaded();

// ---- the synthesis block and its pieces ---------------------------------------------------------------
void setSynthTuning(int16_t cut, int16_t minKeep, int16_t pause, bool compress, bool raise);
// Start-up values: "DIFONES2", the pauses, tuning (400, 0, 100, off, off), nothing loaded.
void resetSynthDefaults();
// Flushes the block when length more bytes would bring it to 65535 or beyond.
void makeRoom(int16_t length);
// Hands the block's contents to the sound output and empties it; nothing when it is empty.
void flushSamples();
// samples div 100 steps of 100 bytes of silence; below 100 nothing.
void appendPause(int16_t samples);
// 300 bytes of noise from 88 to 167.
void appendNoise();
// The recording synthLettersDirectory + name + ".wav" after its 44-byte header; false when it does not open.
bool appendRecordedUnit(const ShortText& name);
// The database piece name, cut unless whole (or a name of at most 2 characters), then scaled by factor;
// false when the name is not in the index.
bool appendDiphone(const ShortText& name, bool whole, double factor);
// The length the cut leaves of a piece of size samples (never below 0, never above size).
int32_t cutLength(int32_t size, bool whole, int nameLength);
// The whole part of length x factor, a product a hair below a whole number counting as that number.
int32_t scaledLength(int32_t length, double factor);
// Bytes in the block, and whether the block is there.
int32_t blockFill();
bool synthesisBlockPresent();
// The block's bytes (null when absent); tests read what was gathered.
const uint8_t* synthesisBlockBytesForTest();
// Resets blockFill to 0 (the start of a transcription).
void clearSynthesisBlock();

// ---- speeds -------------------------------------------------------------------------------------
constexpr int slowestSpeed = 1, fastestSpeed = 5, defaultSpeed = 2;
// What a speed plays: its database and its tuning. Speed 3 is tuned by the settings (CORTEFON,
// SOBRAFON, INTERPAL), which its caller reads.
struct SpeedPreset {
  const char* database;
  int16_t cut, minKeep, pause;
  bool compress, raise;
  bool tunedBySettings;
};
// The preset of speed 1..5; any other speed gives speed 2's.
const SpeedPreset& speedPreset(int speed);
// loadSpeechData with the database of speed (others: speed 2); speed 2's own database is optional, and
// DIFONES2 stands in for it. The loadSpeechData code.
int loadSpeechDataAtSpeed(int speed);
// setSynthTuning with the preset of speed; a speed tuned by the settings takes cut, minKeep and pause.
void setSpeedTuning(int speed, int16_t cut, int16_t minKeep, int16_t pause);

// ---- transcription to units ----------------------------------------------------------------------
// Appends the sound of the whole transcription to the block, then flushes it. keepPunctuation false
// turns the units of "_" and one of , . ; : into pauses.
void speakPhonetic(const ShortText& text, bool keepPunctuation);
// The next unit of the transcription being spoken; moves the position.
ShortText nextUnit();
void speakUnit(const ShortText& unit, double factor);
void speakDiphoneGroup(const ShortText& group, double factor);
void playDiphone(const ShortText& name, double factor, bool whole);
// Starts a transcription for nextUnit without speaking it (position 1, keepWhole false).
void beginTranscription(const ShortText& text, bool keepPunctuation);
bool transcriptionDone();
bool lastUnitEndedBySpace();
bool keepWholeNow();

// ---- watching what is played (tests and tools) ------------------------------------------------------
enum class LookupOutcome : uint8_t {
  found,    // appended from the database or a recording
  missing,  // not there; the rebuilding rules follow at depth + 1
  noise,    // not there, at most 2 characters: noise was appended
  silent,   // not there and not rebuildable: nothing heard
};
// Called for every playDiphone: the name, its factor and whole flag, the depth of rebuilding (0 for a
// name a group plays) and what became of it.
using LookupObserver = void (*)(const ShortText& name, double factor, bool whole, int depth, LookupOutcome outcome);
void setLookupObserver(LookupObserver observer);

// Called for every database piece and recording appended: where it starts, counted in samples since
// the program started (see samplesGathered), and its length. Joins lie where one piece ends and the
// next starts.
using PieceObserver = void (*)(int64_t start, int32_t length);
void setPieceObserver(PieceObserver observer);
// Samples appended to the block since the program started, across flushes.
int64_t samplesGathered();

// Where flushed samples go: null means playSamples (11025 samples per second, 8 bits, mono).
using SampleSink = void (*)(uint8_t* samples, uint16_t length);
void setSampleSink(SampleSink sink);
