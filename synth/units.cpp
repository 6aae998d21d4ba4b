// From a phonetic transcription to database names: units, groups, names, and the rebuilding of a
// missing name from shorter ones.
#include "synth/synth.h"

// Speaks a phonetic transcription by breaking it down in stages: text to units, units to groups,
// groups to names, and names to pieces appended to the synthesis block. The text and its reading
// position are shared state, so beginTranscription has to run before nextUnit. speakUnit and
// playDiphone call themselves on ever simpler parts, the first to split a unit, the second to
// replace a name that is not in the database. The factor passed down shortens database pieces.
constexpr int lastUnitPosition = 253;  // characters from 254 on are never part of a unit

static struct {
  ShortText text;
  // Counts from 1; a value above text.length means that the transcription is finished.
  int position = 1;
  bool keepPunctuation = false;
  // True from a stressed vowel to the end of its group, so that the names played there are not
  // cut.
  bool keepWhole = false;
  bool endedBySpace = false;
  int depth = 0;  // of playDiphone's rebuilding
  LookupObserver observer = nullptr;
} units;

void setLookupObserver(LookupObserver observer) { units.observer = observer; }
bool keepWholeNow() { return units.keepWhole; }
bool lastUnitEndedBySpace() { return units.endedBySpace; }
bool transcriptionDone() { return units.position > units.text.length; }

// The glides w and y count as vowels here, both when a unit is split and when a missing name is
// rebuilt.
static bool isSynthVowel(uint8_t c) {
  switch (c) {
    case 'A':
    case 'E':
    case 'I':
    case 'O':
    case 'U':
    case 'a':
    case 'e':
    case 'i':
    case 'o':
    case 'u':
    case 'w':
    case 'y': return true;
    default: return false;
  }
}
// h is left out, so a unit ending in "nh" or "tch" does not lose its last letter to the final
// consonant rule in speakUnit.
static bool isSynthConsonant(uint8_t c) {
  switch (c) {
    case 'b':
    case 'c':
    case 'd':
    case 'f':
    case 'g':
    case 'j':
    case 'k':
    case 'l':
    case 'm':
    case 'n':
    case 'p':
    case 'q':
    case 'r':
    case 's':
    case 't':
    case 'v':
    case 'x':
    case 'z': return true;
    default: return false;
  }
}
static bool isGlide(uint8_t c) { return c == 'w' || c == 'y'; }
static bool isVowelMark(uint8_t c) { return c == '^' || c == '~'; }
static bool isStressedVowel(uint8_t c) { return c == 'A' || c == 'E' || c == 'I' || c == 'O' || c == 'U'; }

static bool endsWith(const ShortText& text, const char* tail) {
  ShortText t = shortText(tail);
  // Without this test the start of the copy would fall below 1.
  if (t.length > text.length) return false;
  return textEquals(textCopy(text, text.length - t.length + 1, t.length), t);
}

// Gives -1 for a character that is not punctuation; nextUnit then leaves the unit as it is.
static int16_t punctuationPause(uint8_t c) {
  const SynthSettings& s = synthSettings();
  switch (c) {
    case ',': return s.commaPause;
    case '.': return s.periodPause;
    case ';': return s.semicolonPause;
    case ':': return s.colonPause;
    default: return -1;
  }
}

void beginTranscription(const ShortText& text, bool keepPunctuation) {
  units.text = text;
  units.position = 1;
  units.keepPunctuation = keepPunctuation;
  units.keepWhole = false;
  units.endedBySpace = false;
}

// Besides returning a unit, this may append silence to the block, so it has to be called in
// playing order. An empty unit is a normal result and does not mean the end of the text.
ShortText nextUnit() {
  const ShortText& text = units.text;
  if (textAt(text, units.position) == '[') {
    units.keepWhole = false;
    ++units.position;
  }
  ShortText unit;
  units.endedBySpace = false;
  for (;;) {
    if (units.position > text.length) break;  // the end of the text: the position stays just beyond it
    uint8_t c = textAt(text, units.position);
    // The terminator is consumed too, as is a character past the limit, so each call moves on and
    // the caller's loop ends.
    if (units.position > lastUnitPosition || c == ' ' || c == ']') {
      units.endedBySpace = c == ' ';
      ++units.position;
      break;
    }
    if (c == '_') {
      ++units.position;
      if (units.position <= text.length) {
        char pair[2] = {'_', static_cast<char>(textAt(text, units.position))};
        textAppend(unit, shortText(pair, 2));
      } else {
        textAppendChar(unit, '_');  // a transcription cut short after "_"
      }
    } else if (c == '|') {
      unit = shortText("_TRACO");
    } else if (c == '/') {
      // A slash is never part of the unit. It ends one that already has 9 or more characters and
      // is skipped in a shorter one.
      if (unit.length > diphoneNameLimit) {
        ++units.position;
        break;
      }
    } else {
      textAppendChar(unit, static_cast<char>(c));
    }
    textTruncate(unit, unitLimit);
    ++units.position;
  }
  // "_," becomes commaPause samples of silence and an empty unit, which speakUnit ignores. With
  // 6000 that is 60 steps of 100.
  if (!units.keepPunctuation && unit.length == 2 && textAt(unit, 1) == '_') {
    int16_t pause = punctuationPause(textAt(unit, 2));
    if (pause >= 0) {
      textClear(unit);
      appendPause(pause);
    }
  }
  return unit;
}

void speakPhonetic(const ShortText& text, bool keepPunctuation) {
  clearSynthesisBlock();
  beginTranscription(text, keepPunctuation);
  while (units.position <= units.text.length) {
    ShortText unit = nextUnit();
    speakUnit(unit, 1);
    if (!units.endedBySpace) appendPause(synthSettings().wordPause);
  }
  flushSamples();
}

static ShortText part(const ShortText& text, int from, int to) { return textCopy(text, from, to - from + 1); }

static void group(const ShortText& g, double factor) { speakDiphoneGroup(g, factor); }
static void group(const char* g, double factor) { speakDiphoneGroup(shortText(g), factor); }

// The order of the tests matters, and each recursive call gets a shorter unit, which ends the
// recursion. "pra" gives the group "p", then the unit "ra".
void speakUnit(const ShortText& unit, double factor) {
  const int L = unit.length;
  if (L == 0) return;
  if (L == 1) {
    group(unit, factor);
    return;
  }
  auto u = [&](int i) { return textAt(unit, i); };
  if (L >= 3) {
    ShortText two = part(unit, 1, 2);
    bool keptTogether = textEquals(two, "dj") || textEquals(two, "nh") || textEquals(two, "rr") ||
                        textEquals(two, "ks") || textEquals(part(unit, 1, 3), "tch");
    if (isSynthConsonant(u(1)) && isSynthConsonant(u(2)) && !keptTogether) {
      group(part(unit, 1, 1), 1);  // a leading consonant is always taken whole length
      speakUnit(part(unit, 2, L), factor);
      return;
    }
    // Tested before the single final consonant, which would otherwise split "karr" into "kar" and
    // "r".
    if (endsWith(unit, "rr")) {
      speakUnit(part(unit, 1, L - 2), factor);
      group("rr", factor);
      return;
    }
    if (isSynthConsonant(u(L))) {
      speakUnit(part(unit, 1, L - 1), factor);
      speakUnit(part(unit, L, L), factor);
      return;
    }
  }
  if (isGlide(u(L))) {
    if (isSynthVowel(u(L - 1)) && L >= 3) {
      // 0.4 replaces the factor instead of multiplying it: "kay" is "ka" at 0.4, then the group
      // "ay" at the full factor.
      speakUnit(part(unit, 1, L - 1), 0.4);
      group(part(unit, L - 1, L), factor);
      return;
    }
    if (isVowelMark(u(L - 1))) {
      if (L >= 4) {
        // The mark is moved behind the glide so that the group forms one name: "ka~w" is spoken as
        // "ka^" at 0.4, then "aw~".
        if (u(L - 1) == '~') {
          ShortText head = part(unit, 1, L - 2);
          textAppendChar(head, '^');
          speakUnit(head, 0.4);
        } else {
          speakUnit(part(unit, 1, L - 1), 0.4);
        }
        char reordered[3] = {static_cast<char>(u(L - 2)), static_cast<char>(u(L)), static_cast<char>(u(L - 1))};
        group(shortText(reordered, 3), factor);
      } else if (L == 3) {
        char reordered[3] = {static_cast<char>(u(1)), static_cast<char>(u(3)), static_cast<char>(u(2))};
        group(shortText(reordered, 3), factor);
      } else {
        // A mark with no vowel before it has nothing to mark: the glide alone is heard.
        group(part(unit, 2, 2), factor);
      }
      return;
    }
  }
  // Only two-character units get here with a final s, since longer ones were split above: "as" is
  // "a" at 0.5, then "s". "_s" is exempt because it names a recording.
  if (u(L) == 's' && !textEquals(unit, "_s")) {
    speakUnit(part(unit, 1, L - 1), 0.5);
    group("s", factor);
    return;
  }
  group(unit, factor);
}

// Builds names that start with "$" for database pieces, or with "_" and a character code for
// recordings: "ka^" gives "$kaCIRC" and "_," gives "_44".
void speakDiphoneGroup(const ShortText& groupText, double factor) {
  ShortText g = groupText;
  textTruncate(g, groupNameLimit);
  ShortText name = shortText("$");
  bool stressed = false;
  if (textAt(g, 1) == '_') {
    if (textEquals(g, "_TRACO")) {
      playDiphone(g, factor, units.keepWhole);
      return;
    }
    if (g.length < 2) return;  // "_" with nothing after it names no recording
    name = shortText("_");
    textAppend(name, textFromInt(textAt(g, 2)));
  } else {
    for (int i = 1; i <= g.length; ++i) {
      uint8_t c = textAt(g, i);
      if (isStressedVowel(c)) {
        stressed = true;
        // Set before the name is played, so it covers this name and later ones in the group, but
        // not those already played.
        units.keepWhole = true;
      }
      if (c == '^' || c == '~') {
        textAppend(name, c == '^' ? "CIRC" : "TIL");
        playDiphone(name, factor, units.keepWhole);
        name = shortText("$");
      } else {
        textAppendChar(name, static_cast<char>(c));
      }
    }
  }
  // A bare "$" means that nothing followed the last mark, or that the group was empty.
  if (!textEquals(name, "$")) playDiphone(name, factor, units.keepWhole);
  if (stressed) units.keepWhole = false;
}

static void tell(const ShortText& name, double factor, bool whole, LookupOutcome outcome) {
  if (units.observer != nullptr) units.observer(name, factor, whole, units.depth, outcome);
}

static void play(const ShortText& name, double factor, bool whole) {
  // Raised only around the call, so both halves of a rebuilt name report the same depth.
  ++units.depth;
  playDiphone(name, factor, whole);
  --units.depth;
}

static ShortText dollarAnd(const ShortText& tail) {
  ShortText name = shortText("$");
  textAppend(name, tail);
  return name;
}

// Tries the name itself, then rebuilds it from shorter ones. The length test comes first among the
// fallbacks, so the rules below it have at least three characters to work with.
void playDiphone(const ShortText& nameIn, double factor, bool whole) {
  ShortText name = nameIn;
  textTruncate(name, groupNameLimit);
  const int L = name.length;
  bool recorded = textAt(name, 1) == '_';
  // A recording is appended in full; factor and whole affect only database pieces.
  bool found = recorded ? appendRecordedUnit(name) : appendDiphone(name, whole, factor);
  if (found) {
    tell(name, factor, whole, LookupOutcome::found);
    return;
  }
  if (L <= 2) {
    appendNoise();
    tell(name, factor, whole, LookupOutcome::noise);
    return;
  }
  if (recorded) {
    // The vertical bar's unit: without a recording of its own, the bar's character recording.
    if (textEquals(name, "_TRACO")) {
      tell(name, factor, whole, LookupOutcome::missing);
      play(shortText("_124"), factor, whole);
    } else {
      tell(name, factor, whole, LookupOutcome::silent);
    }
    return;
  }
  uint8_t last = textAt(name, L);
  if (isSynthVowel(last)) {
    // The observer hears of the missing name before its parts. If "$kay" is missing, "$ka" plays
    // at 0.9 and "$y" at 1; if "$ka" is missing too, "$k" plays at 0.81 and "$a" at 0.9.
    tell(name, factor, whole, LookupOutcome::missing);
    play(part(name, 1, L - 1), factor * 0.9, whole);
    play(dollarAnd(part(name, L, L)), factor, whole);
    return;
  }
  // "$kaCIRC" becomes "$k" and "$aCIRC". The least length of 7 keeps "$aCIRC", with 6, from being
  // rebuilt out of itself without end.
  if (endsWith(name, "CIRC") && L >= 7) {
    tell(name, factor, whole, LookupOutcome::missing);
    play(part(name, 1, L - 5), factor * 0.9, whole);
    play(dollarAnd(part(name, L - 4, L)), factor, whole);
    return;
  }
  if (endsWith(name, "TIL")) {
    tell(name, factor, whole, LookupOutcome::missing);
    ShortText base = part(name, 1, L - 3);
    uint8_t b = textAt(base, base.length);
    // The capital serves only the comparison; base keeps its own letter.
    if (b >= 'a' && b <= 'z') b = static_cast<uint8_t>(b - 'a' + 'A');
    if (b == 'I' || b == 'U') {
      play(base, factor * 0.9, whole);
    } else {
      textAppend(base, "CIRC");
      // "$kaTIL" becomes "$kaCIRC", played whole, then "$nn"; "$kiTIL" uses plain "$ki" instead.
      play(base, factor * 0.9, true);
    }
    // The factor is a fixed 0.9, whatever the caller passed.
    play(shortText("$nn"), 0.9, false);
    return;
  }
  tell(name, factor, whole, LookupOutcome::silent);
}
