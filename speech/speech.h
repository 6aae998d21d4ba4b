// The speech front end as the programs of the suite call it: start-up and settings, recorded prompts
// and keys, spoken lines and the spoken line editor.
#pragma once
#include <cstdint>

#include "common/shorttext.h"

constexpr int suiteSettingBytes = 80;  // bytes of a settings value, NUL included

// Start-up defaults of the front end, before the calling program runs: echoTyping on.
void resetSpeechDefaults();

// Brings speech up: speedMode 1..5 selects a speed, anything else takes it from the settings;
// soundDirectory is the caller's prompt folder. Returns only when speech is ready.
void startSpeech(int speedMode, const ShortText& soundDirectory);
// Waits for silence and releases the speech data.
void endSpeech();
// The value of key in section of VERBIA.INI (an empty section means "VERBIA"); empty when absent.
ShortText readSuiteSetting(const ShortText& section, const ShortText& key);

// Plays the recorded prompt of that name (names starting with "_" from the letters folder).
void playPrompt(const ShortText& promptName);
// Waits for one key, says it and returns its code (an extended key gives 0 and leaves its code).
uint8_t readKeyAndSpeak();
// True while sound is playing; a waiting key stops it.
bool isSpeaking();

// Writes text on the console and speaks it, then ends the console line.
void showAndSpeakLine(const ShortText& text);

// Reads a line in the spoken editor at the console's cursor, with room for 81 minus the cursor's
// column characters, then ends the console line. Trailing blanks are removed.
void readSpokenLine(ShortText& text);

// Whether typed characters are spoken (module state that outlives one editing).
bool echoTyping();
