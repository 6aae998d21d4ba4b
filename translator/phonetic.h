// Grapheme-to-phoneme conversion: a text into its phonetic transcription, item by item, through the
// exceptions, the stress marking and the first matching pronunciation rule at each position.
#pragma once

#include "common/shorttext.h"
#include "translator/rules.h"

// Empties the transcription and writes into it one bracketed group per item of the text. Appends are
// cut at 255 characters; nothing is allocated.
void textToPhonetic(const ShortText& text, ShortText& transcription);

// Replaces the current item's characters by the value of the first exception whose key equals them.
// The item's vowelCount and hasAccentMark keep describing it as it was read.
void applyException();
// True for the marker, and for an item made only of consonants and pause punctuation (or empty).
bool mustSpell();
// Appends "[ /_c]" for each character c of the current item.
void spellItem(ShortText& transcription);
// Appends "[" piece "/" piece ... "]" for the current item, a piece per matched rule or unmatched char.
void applyRules(ShortText& transcription);

// Tests of one rule at 1-based position pos of the current item (pos is where the target starts).
bool matchTarget(const PronunciationRule& rule, int pos);
bool matchLeftContext(const PronunciationRule& rule, int pos);
bool matchRightContext(const PronunciationRule& rule, int pos);
