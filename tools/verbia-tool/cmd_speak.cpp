// verbia-tool speak [--speed N] [--out FILE.wav] [TEXT... | -]: speaks UTF-8 text with the system's
// voice: the translator, then speakPhonetic, with the database and tuning of the speed (default 2).
// Without --out the sound goes to the device (headless host unless VERBIA_HOST names another). With
// --out it goes to a WAV file holding exactly the blocks the device would be given: 8-bit mono, the
// buffers cut into blocks of at most 8192 bytes, each shortened by the period dropping when the speed
// asks for it, at 16537 samples per second when the speed raises the rate. "-" reads standard input.
// --pieces FILE writes "start length name" for every piece appended (samples of the voice before any
// period dropping; the name the database or recording was found under), which the join measurements
// read.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "console/console.h"
#include "hosts/hosts.h"
#include "platform/platform.h"
#include "sound/sound.h"
#include "synth/synth.h"
#include "synth/voicetools.h"
#include "translator/translator.h"

namespace {

constexpr uint16_t deviceBlockBytes = 8192;  // the sound output's largest block
constexpr int wavHeaderBytes = 44;

struct {
  FILE* pieces = nullptr;
  bool piecePending = false;  // a piece appended whose name the lookup has not told yet
  int64_t pieceStart = 0;
  int32_t pieceLength = 0;
  FILE* out = nullptr;
  uint32_t dataBytes = 0;
  bool writeFailed = false;
} speakTool;

// What playSamples hands the device, block by block (a waiting key aside).
void captureAsDevice(uint8_t* samples, uint16_t length) {
  while (length > 0) {
    uint16_t n = length < deviceBlockBytes ? length : deviceBlockBytes;
    uint16_t queued = soundSettings().compressPeriods ? changeRate(samples, n) : n;
    if (std::fwrite(samples, 1, queued, speakTool.out) != queued) speakTool.writeFailed = true;
    speakTool.dataBytes += queued;
    samples += n;
    length = static_cast<uint16_t>(length - n);
  }
}

// Positions count every sample appended since the tool started, which is the WAV file's data when
// no period dropping shortens the blocks. The synthesiser appends a piece, then tells the lookup that
// found it, so a piece is written when its name arrives.
void writePiece(const char* name) {
  if (!speakTool.piecePending) return;
  std::fprintf(speakTool.pieces, "%lld %d %s\n", static_cast<long long>(speakTool.pieceStart), speakTool.pieceLength,
               name);
  speakTool.piecePending = false;
}
void recordPiece(int64_t start, int32_t length) {
  writePiece("?");
  speakTool.piecePending = true;
  speakTool.pieceStart = start;
  speakTool.pieceLength = length;
}
void namePiece(const ShortText& name, double, bool, int, LookupOutcome outcome) {
  if (outcome == LookupOutcome::found) writePiece(name.chars);
}

void put32(uint8_t* at, uint32_t v) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(v >> (8 * i));
}
void put16(uint8_t* at, uint16_t v) {
  at[0] = static_cast<uint8_t>(v);
  at[1] = static_cast<uint8_t>(v >> 8);
}

void writeWavHeader(FILE* f, uint32_t rate, uint32_t dataBytes) {
  uint8_t h[wavHeaderBytes] = {};
  std::memcpy(h, "RIFF", 4);
  put32(h + 4, 36 + dataBytes + (dataBytes & 1));  // an odd data chunk is followed by a pad byte
  std::memcpy(h + 8, "WAVEfmt ", 8);
  put32(h + 16, 16);
  put16(h + 20, 1);  // PCM
  put16(h + 22, 1);  // mono
  put32(h + 24, rate);
  put32(h + 28, rate);  // bytes per second at one byte a sample
  put16(h + 32, 1);
  put16(h + 34, 8);
  std::memcpy(h + 36, "data", 4);
  put32(h + 40, dataBytes);
  std::fseek(f, 0, SEEK_SET);
  std::fwrite(h, 1, wavHeaderBytes, f);
}

bool readAll(FILE* in, std::string& text) {
  char buffer[4096];
  size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, in)) > 0) text.append(buffer, got);
  return !std::ferror(in);
}

}  // namespace

int tool_speak(int argc, char** argv) {
  int speed = 2;
  const char* outPath = nullptr;
  std::string utf8;
  bool haveText = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--speed") == 0 && i + 1 < argc) {
      speed = std::atoi(argv[++i]);
    } else if (std::strcmp(argv[i], "--out") == 0 && i + 1 < argc) {
      outPath = argv[++i];
    } else if (std::strcmp(argv[i], "--pieces") == 0 && i + 1 < argc) {
      speakTool.pieces = std::fopen(argv[++i], "w");
      if (speakTool.pieces == nullptr) {
        std::fprintf(stderr, "verbia-tool speak: cannot create %s\n", argv[i]);
        return 1;
      }
    } else if (std::strcmp(argv[i], "-") == 0) {
      if (!readAll(stdin, utf8)) {
        std::fprintf(stderr, "verbia-tool speak: cannot read standard input\n");
        return 1;
      }
      haveText = true;
    } else if (argv[i][0] == '-' && argv[i][1] == '-') {
      haveText = false;
      utf8.clear();
      break;
    } else {
      if (!utf8.empty()) utf8 += ' ';
      utf8 += argv[i];
      haveText = true;
    }
  }
  if (!haveText) {
    std::fprintf(stderr, "usage: verbia-tool speak [--speed N] [--out FILE.wav] [--pieces FILE] [TEXT... | -]\n");
    return 2;
  }
  if (speed < 1 || speed > 5) speed = 2;

  // A file needs only the platform's files, which work without a host; the device needs a host and
  // the console window its notices go to.
  if (outPath == nullptr) {
    setenv("VERBIA_HOST", "headless", 0);
    if (!startPlatformForProgram()) return 1;
    initConsole();
  }
  resetSoundDefaults();
  resetTranslatorDefaults();
  resetSynthDefaults();
  if (outPath == nullptr) createConsoleWindow();

  int code = loadVoiceAtSpeed(speed);
  if (code != 0) {
    std::fprintf(stderr, "verbia-tool speak: speech data not loaded (code %d, database %s, folder %s)\n", code,
                 synthSettings().diphoneDatabaseName.chars, synthSettings().diphoneDirectory.chars);
    freeSpeechData();
    return 1;
  }

  std::string latin1(utf8.size(), '\0');
  latin1.resize(latin1FromUtf8Into(utf8.data(), utf8.size(), latin1.data(), latin1.size()));

  if (outPath != nullptr) {
    speakTool.out = std::fopen(outPath, "wb");
    if (speakTool.out == nullptr) {
      std::fprintf(stderr, "verbia-tool speak: cannot create %s\n", outPath);
      freeSpeechData();
      return 1;
    }
    static char outBuffer[1 << 16];  // few, large writes
    std::setvbuf(speakTool.out, outBuffer, _IOFBF, sizeof outBuffer);
    writeWavHeader(speakTool.out, synthRate, 0);
    setSampleSink(captureAsDevice);
  }
  if (speakTool.pieces != nullptr) {
    setPieceObserver(recordPiece);
    setLookupObserver(namePiece);
  }
  speakLongText(latin1.data(), latin1.size(), nullptr);
  if (speakTool.pieces != nullptr) {
    writePiece("?");
    setPieceObserver(nullptr);
    setLookupObserver(nullptr);
    std::fclose(speakTool.pieces);
  }

  int result = 0;
  if (outPath != nullptr) {
    // playSamples raises the rate as the whole part of rate x 1.5.
    uint32_t rate = soundSettings().raiseRate ? static_cast<uint32_t>(std::floor(synthRate * 1.5)) : synthRate;
    if ((speakTool.dataBytes & 1) != 0 && std::fputc(0, speakTool.out) == EOF) speakTool.writeFailed = true;
    writeWavHeader(speakTool.out, rate, speakTool.dataBytes);
    if (std::fclose(speakTool.out) != 0 || speakTool.writeFailed) {
      std::fprintf(stderr, "verbia-tool speak: cannot write %s\n", outPath);
      result = 1;
    }
    setSampleSink(nullptr);
  } else {
    while (soundIsPlaying()) delayMs(10);  // waits sleep; the device's notices arrive meanwhile
  }
  freeSpeechData();
  return result;
}
