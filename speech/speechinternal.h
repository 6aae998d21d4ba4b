// Module state and sizes shared by the speech front end's files.
#pragma once
#include <cstdint>

#include "common/shorttext.h"

struct SpeechState {
  ShortText soundDirectory;    // the calling program's prompts; ends in a backslash unless empty
  ShortText lettersDirectory;  // the front end's own recordings; always ends in a backslash
  bool echoTyping = true;      // typed characters are heard (F4 switches it)
  bool ready = false;          // between a startSpeech that loaded everything and the next release
};
SpeechState& speechState();

constexpr int clickSamples = 51;         // samples of the click: noise, then silence
constexpr int clickNoiseSamples = 40;    // samples of noise at the click's start
constexpr int clickNoiseRange = 96;      // noise samples are 128 plus a number below this
constexpr int beepSamples = 601;         // samples of the beep: 75 triangle periods and a rest sample
constexpr int beepPeriodSamples = 8;     // samples of one period of the beep's triangle
constexpr uint16_t beepAfterMs = 50;     // silence kept after the beep
constexpr int32_t frontEndRate = 11025;  // samples per second of the click, the beep and the alert tone
constexpr int alertNotes = 3;            // the alert tone: three falling notes
constexpr int alertNoteSamples = 1213;   // 110 ms each
constexpr int alertGapSamples = 276;     // 25 ms after each
constexpr int alertTailSamples = 1323;   // 120 ms of silence before what is said next
constexpr int alertToneSamples = alertNotes * (alertNoteSamples + alertGapSamples) + alertTailSamples;

// Waits until the sound output is silent (a waiting key makes that early).
void waitForSilence();
// Three falling notes (0.4 s, then 0.12 s of silence): the sign of a message box, and of speech that
// cannot start.
// Returns when heard (a waiting key makes that early).
void playAlertTone();
// Installs the voices of the message boxes (platform) and of the final wait (console).
void installSpeechHooks();
