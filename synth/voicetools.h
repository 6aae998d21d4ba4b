// What the tools that speak or measure without the speech front end share: the speeds' databases and
// tuning, and speaking a long text in transcriptions that each fit a short text.
#pragma once
#include <cstddef>
#include <cstdint>

#include "common/latin1.h"
#include "common/shorttext.h"

// Loads the speech data at speed 1..5 (others: 2) and tunes the synthesiser for it, as the front end
// does, speed 3 from CORTEFON, SOBRAFON and INTERPAL of the settings; the loadSpeechData code.
int loadVoiceAtSpeed(int speed);

// Converts the text word by word and speaks the transcriptions, each holding as many whole words as
// fit in 255 characters, so no word is lost to the cut. Called per transcription, if set, instead
// of speaking it.
using TranscriptionVisitor = void (*)(const ShortText& transcription);
void speakLongText(const char* latin1, size_t count, TranscriptionVisitor visitor);

// Every unit our alphabet's syllables make, each as a transcription of one word ("[kla]"), for the
// visitor: consonants alone and in runs of two and three (the clusters of loan words and roman
// numerals), and onset + vowel + glide + coda with every vowel mark, where an onset is a consonant, a
// consonant and a glide, or a consonant before another (a cluster), and a coda one or two consonants.
// What the synthesiser asks for when it speaks them is every name a transcription of our rules can
// ask for, whatever words the rules are given.
void visitUnitGrammar(TranscriptionVisitor visitor);
