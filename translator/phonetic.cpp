/*
 * Turns a text into bracketed phonetic groups appended to one transcription. For each item,
 * nextWord fills the shared word buffer, applyException and markStress rewrite it in place, and
 * spellItem or applyRules reads the result, so the order of these steps matters. Stress travels as
 * an upper-case vowel in that buffer, which is why literal rule comparisons fold case while
 * applyRules looks at the raw letter.
 */
#include "translator/phonetic.h"

#include <cstring>

#include "translator/charclasses.h"
#include "translator/prepare.h"
#include "translator/stress.h"

// Appends bytes to the transcription, keeping its first 255 characters.
static void emit(ShortText& out, const char* bytes, int count) {
  // A piece that does not fit is cut in the middle: at length 253, a six-character piece leaves
  // only its first two.
  int room = shortTextCapacity - out.length;
  if (count > room) count = room;
  if (count <= 0) return;
  std::memcpy(out.chars + out.length, bytes, static_cast<size_t>(count));
  out.length = static_cast<uint8_t>(out.length + count);
  out.chars[out.length] = 0;
}

static void emitChar(ShortText& out, char c) { emit(out, &c, 1); }

void textToPhonetic(const ShortText& text, ShortText& transcription) {
  // This happens before text is read, so the two arguments must be different objects.
  textClear(transcription);
  ShortText prepared = prepareText(text);
  int16_t position = 1;
  while (nextWord(prepared, position)) {
    // Runs first so that the value, not the spelling read, is tested below. An entry "sr=senhor"
    // gives mustSpell an item with vowels, which goes to the rules; vowelCount stays 0, so
    // markStress adds nothing and any stress must already be upper case in the value.
    applyException();
    markStress();
    if (mustSpell()) {
      spellItem(transcription);
    } else {
      applyRules(transcription);
    }
  }
}

void applyException() {
  WordBuffer& word = wordBuffer();
  int count = exceptionCount();
  for (int n = 1; n <= count; ++n) {
    const uint8_t* key = exceptionEntry(n).key;
    // nextWord has lower-cased the item, so a key holding a capital letter never matches.
    if (key[0] != word.length || std::memcmp(key + 1, word.chars + 1, key[0]) != 0) continue;
    const uint8_t* value = exceptionEntry(n).value;
    // The length byte is at most 255, which fits positions 1 to 255. An empty value leaves length
    // 0, for which mustSpell is true and spellItem writes nothing.
    word.length = value[0];
    if (value[0] > 0) std::memcpy(word.chars + 1, value + 1, value[0]);
    return;
  }
}

bool mustSpell() {
  const WordBuffer& word = wordBuffer();
  if (word.length >= 1 && word.chars[1] == unmappedCharMarker) return true;
  for (int i = 1; i <= word.length; ++i) {
    if (!inCharClass(word.chars[i], consonantBit | pausePunctuationBit)) return false;
  }
  return true;
}

void spellItem(ShortText& transcription) {
  const WordBuffer& word = wordBuffer();
  for (int i = 1; i <= word.length; ++i) {
    char piece[6] = {'[', ' ', '/', '_', static_cast<char>(word.chars[i]), ']'};
    emit(transcription, piece, 6);
  }
}

// The rule tests work on the word passed in, so that the rule pass fetches the buffer once per item.
static inline bool targetMatches(const WordBuffer& word, const PronunciationRule& rule, int pos) {
  // An empty target would pass here and give applyRules an advance of 0, an endless loop;
  // loadRules keeps such rules out of the lists.
  if (pos < 1 || pos + rule.target.length - 1 > word.length) return false;
  for (int i = 0; i < rule.target.length; ++i) {
    if (static_cast<uint8_t>(rule.target.chars[i]) != upperAscii(word.chars[pos + i])) return false;
  }
  return true;
}

static inline bool inside(const WordBuffer& word, int cp) { return cp >= 1 && cp <= word.length; }

// Symbols are read last to first while cp walks left from the target. For "%S" before position 2,
// S takes position 1 and cp becomes 0, as % requires.
static inline bool leftContextMatches(const WordBuffer& word, const PronunciationRule& rule, int pos) {
  int cp = pos - 1;
  for (int k = rule.leftContext.length - 1; k >= 0; --k) {
    uint8_t symbol = static_cast<uint8_t>(rule.leftContext.chars[k]);
    uint8_t c = wordAt(word, cp);
    bool in = inside(word, cp);
    switch (symbol) {
      case '%':
        if (cp >= 1) return false;
        break;
      // Takes the whole run, so a vowel symbol to the left of this one can no longer match.
      case '#':
        if (!in || !inCharClass(c, vowelBit | accentMarkBit)) return false;
        while (cp >= 1 && inCharClass(word.chars[cp], vowelBit | accentMarkBit)) --cp;
        break;
      case ']':
        if (!in) return false;
        if (isAOChar(c)) {
          cp -= 1;
        } else if (isAccentMarkChar(c) && isAOChar(wordAt(word, cp - 1))) {
          cp -= 2;
        } else {
          return false;
        }
        break;
      case '_':
        if (cp < 1) break;  // the start of the item
        if (isVowelChar(c)) {
          cp -= 1;
        } else if (isAccentMarkChar(c) && isVowelChar(wordAt(word, cp - 1))) {
          cp -= 2;
        } else {
          return false;
        }
        break;
      case '|':
        if (!in || (c != 'n' && c != 'r' && c != 's')) return false;
        cp -= 1;
        break;
      default:
        if (!in || symbol != upperAscii(c)) return false;
        cp -= 1;
        break;
    }
  }
  return true;
}

static inline bool rightContextMatches(const WordBuffer& word, const PronunciationRule& rule, int pos) {
  int cp = pos + rule.target.length;
  for (int k = 0; k < rule.rightContext.length; ++k) {
    uint8_t symbol = static_cast<uint8_t>(rule.rightContext.chars[k]);
    uint8_t c = wordAt(word, cp);
    bool in = inside(word, cp);
    switch (symbol) {
      case '%':
        if (cp <= word.length) return false;
        break;
      case '#':
        if (!in || !inCharClass(c, vowelBit | accentMarkBit)) return false;
        while (cp <= word.length && inCharClass(word.chars[cp], vowelBit | accentMarkBit)) ++cp;
        break;
      // This symbol and * leave cp in place, so the next symbol tests the same character. Only
      // this one also accepts the end of the item.
      case '[':
        if (cp > word.length) break;
        if (!in || !isConsonantChar(c) || c == 'h') return false;
        break;
      case '*':
        if (!in || !isConsonantChar(c) || c == 'r' || c == 'l') return false;
        break;
      case '+':
        if (!in || !isEIChar(c)) return false;
        cp += 1;
        if (inside(word, cp) && isAccentMarkChar(word.chars[cp])) cp += 1;
        break;
      // An optional s that cannot fail: before %, both "a" and "as" match target A, with cp ending
      // one past the last character.
      case '\\':
        if (in && c == 's') cp += 1;
        break;
      case '&':
        if (!in || (c != 'l' && c != 'n' && c != 'm' && c != 'r' && c != 'z')) return false;
        cp += 1;
        break;
      default:
        if (!in || symbol != upperAscii(c)) return false;
        cp += 1;
        break;
    }
  }
  return true;
}

bool matchTarget(const PronunciationRule& rule, int pos) { return targetMatches(wordBuffer(), rule, pos); }

bool matchLeftContext(const PronunciationRule& rule, int pos) { return leftContextMatches(wordBuffer(), rule, pos); }

bool matchRightContext(const PronunciationRule& rule, int pos) { return rightContextMatches(wordBuffer(), rule, pos); }

void applyRules(ShortText& transcription) {
  const WordBuffer& word = wordBuffer();
  emitChar(transcription, '[');
  int pos = 1;
  while (pos <= word.length) {
    uint8_t c = upperAscii(word.chars[pos]);
    char piece[ruleReplacementLimit];
    int pieceLength = 4;
    piece[0] = ' ';
    piece[1] = '/';
    piece[2] = '_';
    piece[3] = static_cast<char>(c);
    int advance = 1;
    // The first full match in file order wins, so a narrower rule must stand before a broader one.
    // With no match the fallback piece stays: "cAsa" without rules gives "[ /_C/ /_A/ /_S/ /_A]".
    for (const PronunciationRule* rule = ruleList(c); rule != nullptr; rule = rule->next) {
      if (targetMatches(word, *rule, pos) && leftContextMatches(word, *rule, pos) &&
          rightContextMatches(word, *rule, pos)) {
        pieceLength = rule->replacement.length;
        if (pieceLength > 0) std::memcpy(piece, rule->replacement.chars, static_cast<size_t>(pieceLength));
        advance = rule->target.length;
        break;
      }
    }
    // The stress that markStress (or an exception) put on this letter moves to the piece's first vowel.
    uint8_t here = word.chars[pos];
    // A replacement "ua" for a stressed a is therefore written "Ua".
    if (here == 'A' || here == 'E' || here == 'I' || here == 'O' || here == 'U') {
      for (int i = 0; i < pieceLength; ++i) {
        if (isVowelChar(static_cast<uint8_t>(piece[i]))) {
          piece[i] = static_cast<char>(upperAscii(static_cast<uint8_t>(piece[i])));
          break;
        }
      }
    }
    emit(transcription, piece, pieceLength);
    pos += advance;
    if (pos <= word.length) emitChar(transcription, '/');
  }
  emitChar(transcription, ']');
}
