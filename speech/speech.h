// The speech front end as the programs of the suite call it: brings speech up and down from the suite's
// settings, plays recorded prompts and characters, speaks any text by choosing between the synthetic
// voice, number words and recordings, and offers the spoken line editor.
#pragma once
#include <cstdint>

#include "common/shorttext.h"

constexpr int suiteSettingBytes = 80;  // bytes of a settings value, NUL included (79 characters seen)

// ---- start-up, settings and shutdown ----
// Start-up defaults of the front end, before the calling program runs: echoTyping on.
void resetSpeechDefaults();
// Brings speech up: speedMode 1..5 selects a speed, below 1 takes it from the settings, above 5 gives 2;
// soundDirectory is the caller's prompt folder. Returns only when speech is ready; otherwise shows
// the two error lines, waits for Enter and ends the program.
void startSpeech(int speedMode, const ShortText& soundDirectory);
// Waits for silence and releases the speech data.
void endSpeech();
// The value of key in section of VERBIA.INI (an empty section means "VERBIA"); empty when absent.
ShortText readSuiteSetting(const ShortText& section, const ShortText& key);
ShortText readSuiteSetting(const char* section, const char* key);
// Hands the five tuning values of speed (1..5; "LEVIORA" = "SIM" forces 2) to the synthesiser.
void readSynthTuning(int speed);
// Creates or empties the stop-speech marker c:\calaboca.$$$; failures are ignored.
void signalStopSpeech();
// The caller's prompt folder (ends in a backslash unless it was given empty) and the front end's own
// recordings folder (always ends in a backslash), as the last startSpeech set them.
const ShortText& soundDirectory();
const ShortText& lettersDirectory();

// ---- prompts, characters and speech state ----
// Plays the recorded prompt of that name (names starting with "_" from the letters folder, others from
// the prompt folder); returns when it was heard, or at once while the sound output does not wait.
void playPrompt(const ShortText& promptName);
void playPrompt(const char* promptName);
// Plays the recording _CODE.wav of the character from the synthesiser's letters folder.
void speakCharCode(uint8_t code);
// The 51-sample click of noise, and the 601-sample beep (which first drops keys typed ahead, but not
// Enter, Ctrl+Enter, Esc and Tab); both return when they have been heard.
void playClick();
void playBeep();
// One recording per character, first to last; nothing at all while a key is waiting.
void spellText(const ShortText& text);
// Waits for one key, says it and returns its code (an extended key gives 0 and leaves its code).
uint8_t readKeyAndSpeak();
// True while sound is playing; handles pending messages, and a waiting key stops the sound.
bool isSpeaking();

// ---- speaking text ----
// Says the text: words synthesised, numbers of up to five digits as number words, punctuation as
// recordings with pauses. Returns when it has been heard, or as soon as a key is waiting.
void speakText(const ShortText& text);
// Writes the text at the cursor without a line end, then speaks it.
void showAndSpeak(const ShortText& text);
// showAndSpeak, then ends the console line.
void showAndSpeakLine(const ShortText& text);

// ---- the spoken line editor ----
// Empties text and edits it in a field at the console's cursor that holds 255 characters and scrolls
// sideways within the rest of the cursor's row, then ends the console line. Trailing blanks are removed.
void readSpokenLine(ShortText& text);
// Edits text in a field at column, row (from 1) holding maximumLength characters (1..255) of which
// visibleWidth are shown; returns the key that ended the editing: 13, 10, 27 or 9, or the second code
// of an extended key without an editing meaning. The text comes back without trailing blanks.
uint8_t editSpokenField(ShortText& text, int column, int row, int maximumLength, int visibleWidth);
// True when some character of the word, a..z taken as capitals, is not one of the 19 consonants.
bool isPronounceable(const ShortText& word);
// Whether typed characters are spoken (module state that outlives one editing; F4 switches it).
bool echoTyping();
