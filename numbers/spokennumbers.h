// Numbers and the time of day spoken from recorded words: each word of a number text has a recording
// of its own, and the words of one text are joined into one sound so that they follow without a gap.
#pragma once
#include <cstdint>

#include "common/shorttext.h"

constexpr int numberWordBufferBytes = 30000;  // samples joined before they are played (about 2.7 s)
constexpr int wordFileHeaderBytes = 44;       // the header of a word file, skipped unread

// Plays the blank-separated words (as numberToWords writes them) from their recordings
// _WORD.wav (base name cut to 8 characters) in the synthesiser's letters folder; feminine 1 turns a
// last "um"/"dois" into "uma"/"duas". Missing files are left out. Returns when all of it was heard.
void speakNumberWords(const ShortText& words, uint8_t feminine);
// Hours in the feminine with "_hora"/"_horas", then minutes in the masculine with "_minuto"/"_minutos";
// zero minutes are left out. Returns when everything was heard.
void speakHoursMinutes(uint16_t hours, uint16_t minutes);
// The current time of day, hours and minutes.
void speakClock();
