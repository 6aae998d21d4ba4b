#include "synth/voicetools.h"

#include <cstring>

#include "common/settingsnumber.h"
#include "platform/platform.h"
#include "synth/synth.h"
#include "translator/translator.h"

static int16_t settingNumber(const char* key) {
  char value[settingsValueBytes] = {};
  GetPrivateProfileString("TRADUTOR", key, "", value, settingsValueBytes, "VERBIA.INI");
  return static_cast<int16_t>(readSettingsNumber(value));
}

int loadVoiceAtSpeed(int speed) {
  int code = loadSpeechDataAtSpeed(speed);
  setSpeedTuning(speed, settingNumber("CORTEFON"), settingNumber("SOBRAFON"), settingNumber("INTERPAL"));
  return code;
}

static void speakOrVisit(const ShortText& transcription, TranscriptionVisitor visitor) {
  if (transcription.length == 0) return;
  if (visitor != nullptr) {
    visitor(transcription);
  } else {
    speakPhonetic(transcription, false);
  }
}

void speakLongText(const char* latin1, size_t count, TranscriptionVisitor visitor) {
  ShortText pending, word, piece;
  size_t i = 0;
  while (i < count) {
    while (i < count && (latin1[i] == ' ' || latin1[i] == '\t' || latin1[i] == '\n' || latin1[i] == '\r')) ++i;
    size_t start = i;
    while (i < count && !(latin1[i] == ' ' || latin1[i] == '\t' || latin1[i] == '\n' || latin1[i] == '\r')) ++i;
    if (i == start) break;
    word = shortText(latin1 + start, i - start);
    textToPhonetic(word, piece);
    if (pending.length + piece.length > shortTextCapacity) {
      speakOrVisit(pending, visitor);
      textClear(pending);
    }
    textAppend(pending, piece);
  }
  speakOrVisit(pending, visitor);
}

// The consonant symbols of our alphabet; c and q are not used for sounds (the rules write k), and h
// only inside nh and tch.
static const char* const grammarConsonants[] = {"b", "d", "f", "g", "j", "k",  "l",  "m",   "n",  "p", "r",
                                                "s", "t", "v", "x", "z", "rr", "nh", "tch", "dj", "ks"};
constexpr int grammarConsonantCount = static_cast<int>(sizeof grammarConsonants / sizeof grammarConsonants[0]);
// The first consonant of a cluster, and the consonants of a run without a vowel (roman numerals,
// misprints): one letter each, as a written consonant is read.
static const char* const grammarLetters[] = {"b", "d", "f", "g", "j", "k", "l", "m",
                                             "n", "p", "r", "s", "t", "v", "x", "z"};
static const char* const grammarNuclei[] = {"a",  "a^", "a~", "e",  "e^", "e~", "i", "i^",
                                            "i~", "o",  "o^", "o~", "u",  "u^", "u~"};
static const char* const grammarGlides[] = {"w", "y"};
// Codas: the consonants a syllable can end in (nh never does; tch only in loan words, below), and those
// that stand before another in a coda ("ns" of trans-, "rs").
static const char* const grammarCodas[] = {"b", "d", "f", "g", "j", "k", "l",  "m",  "n", "p",
                                           "r", "s", "t", "v", "x", "z", "rr", "dj", "ks"};
static const char* const grammarCodaFirsts[] = {"r", "s", "l", "n", "m"};
// The tch of loan words ("kitsch", "quartzo", "hertz") ends a syllable after its vowel or after r or n.
static const char* const grammarTchCodas[] = {"tch", "rtch", "ntch"};

static void visitUnit(const ShortText& unit, TranscriptionVisitor visitor) {
  // No syllable holds the affricate twice.
  const char* tch = std::strstr(unit.chars, "tch");
  if (tch != nullptr && std::strstr(tch + 1, "tch") != nullptr) return;
  ShortText t = shortText("[");
  textAppend(t, unit);
  textAppendChar(t, ']');
  visitor(t);
}

static ShortText joined(const ShortText& head, const char* tail) {
  ShortText t = head;
  textAppend(t, tail);
  return t;
}

// The core followed by each coda: none, a consonant, a consonant and s, or (without a glide before it)
// r, s, l, n or m and a consonant.
static void visitWithCodas(const ShortText& core, bool afterGlide, TranscriptionVisitor visitor) {
  visitUnit(core, visitor);
  for (const char* c : grammarCodas) {
    visitUnit(joined(core, c), visitor);
    visitUnit(joined(joined(core, c), "s"), visitor);
  }
  if (afterGlide) return;
  for (const char* first : grammarCodaFirsts)
    for (const char* c : grammarCodas) visitUnit(joined(joined(core, first), c), visitor);
}

void visitUnitGrammar(TranscriptionVisitor visitor) {
  // Consonants alone, and runs of two and three letters.
  for (const char* c : grammarConsonants) visitUnit(shortText(c), visitor);
  for (const char* a : grammarLetters) {
    for (const char* b : grammarLetters) {
      visitUnit(joined(shortText(a), b), visitor);
      for (const char* c : grammarLetters) visitUnit(joined(joined(shortText(a), b), c), visitor);
    }
  }
  // Onsets: none, a consonant, a consonant and a glide ("kw", "ly"); each also after another consonant
  // (a cluster, whose first consonant the synthesiser splits off).
  ShortText onsets[1 + 3 * grammarConsonantCount];
  int onsetCount = 0;
  onsets[onsetCount++] = ShortText{};
  for (const char* c : grammarConsonants) {
    onsets[onsetCount++] = shortText(c);
    for (const char* g : grammarGlides) onsets[onsetCount++] = joined(shortText(c), g);
  }
  for (int o = 0; o < onsetCount; ++o) {
    for (const char* n : grammarNuclei) {
      ShortText core = joined(onsets[o], n);
      visitWithCodas(core, false, visitor);
      // The loan words' tch after an onset of at most one consonant.
      if (onsets[o].length == 0 || (o - 1) % 3 == 0)
        for (const char* t : grammarTchCodas) {
          visitUnit(joined(core, t), visitor);
          visitUnit(joined(joined(core, t), "s"), visitor);
        }
      for (const char* g : grammarGlides) visitWithCodas(joined(core, g), true, visitor);
      if (o == 0) continue;
      for (const char* first : grammarLetters) visitUnit(joined(shortText(first), core.chars), visitor);
    }
  }
}
