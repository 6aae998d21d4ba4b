#include "translator/stress.h"

#include "translator/charclasses.h"
#include "translator/prepare.h"

// Marks position pos of the item; a position before the first character takes no mark.
static void markAt(WordBuffer& word, int pos) {
  if (pos >= 1 && pos <= word.length) word.chars[pos] = upperAscii(word.chars[pos]);
}

static bool isOneOf(uint8_t c, const char* set) {
  for (const char* p = set; *p != 0; ++p) {
    if (c == static_cast<uint8_t>(*p)) return true;
  }
  return false;
}

void markStress() {
  WordBuffer& word = wordBuffer();
  if (word.hasAccentMark) return;
  if (word.vowelCount == 0) return;
  if (word.vowelCount == 1 && wordAt(word, word.length) != 'l') return;

  // The scan reads each position from the last character down to 0, the place just before the first
  // character, where no character test passes but the neighbours after it still decide (urso). It
  // never goes further: an item whose ending promised vowels it does not hold stays unmarked.
  int state = 0;
  for (int p = word.length; p >= 0; --p) {
    uint8_t c = wordAt(word, p);
    switch (state) {
      case 0:
        if (isOneOf(c, "lnrxz")) {
          state = 1;
        } else if (c == 'm') {
          state = 2;
        } else if (c == 'i' || c == 'u') {
          state = 3;
        } else if (c == 's') {
          state = 4;
        } else if (c == 'a' || c == 'e' || c == 'o') {
          state = 5;
        }
        break;
      case 1:
        if (isVowelChar(c)) return markAt(word, p);
        break;
      case 2:
        if (c == 'i' || c == 'u') {
          state = 3;
        } else if (c == 'a' || c == 'e') {
          state = 5;
        } else if (c == 'o') {
          return markAt(word, p);
        }
        break;
      case 3:  // the character after p is the i or u of the ending
        if (isConsonantChar(c)) return markAt(word, p + 1);
        if (wordAt(word, p - 1) == 'u' && isGQChar(wordAt(word, p - 2))) return markAt(word, p + 1);
        return markAt(word, p);
      case 4:
        if (c == 'a' || c == 'e' || c == 'o') {
          state = 5;
        } else if (c == 'i' || c == 'u') {
          state = 3;
        }
        break;
      case 5:  // an a, e or o of the ending lies after p
        if (c == 'a' || c == 'e' || c == 'o') return markAt(word, p);
        if (c == 'i' || c == 'u') state = 6;
        break;
      case 6: {  // the character after p is an i or u before the a, e or o of the ending
        if (isConsonantChar(c)) return markAt(word, p + 1);
        // unlike state 3, the gu/qu test here looks at p and the one before it (seguida)
        if (c == 'u' && isGQChar(wordAt(word, p - 1))) return markAt(word, p + 1);
        uint8_t after2 = wordAt(word, p + 2), after3 = wordAt(word, p + 3);
        if (isOneOf(after2, "lmnrz") &&
            ((after2 == 'n' && after3 == 'h') || (isConsonantChar(after3) && after3 != 'h'))) {
          return markAt(word, p + 1);
        }
        return markAt(word, p);
      }
    }
  }
}
