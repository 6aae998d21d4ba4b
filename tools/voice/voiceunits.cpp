#include "tools/voice/voiceunits.h"

#include <cstring>

namespace {

struct SymbolSound {
  const char* symbol;  // in capitals, as in a name
  const char* plain;   // espeak-ng phoneme
  const char* circ;    // with the circumflex mark (closed vowel), or null
  const char* til;     // with the tilde (nasal vowel), or null
};

// Vowels: a/a^ = a/ɐ, e/e^ = ɛ/e, o/o^ = ɔ/o (see phonetics.md), nasal vowels with the tilde.
const SymbolSound vowels[] = {
    {"A", "a", "&", "&~"}, {"E", "E", "e", "e~"}, {"I", "i", "i", "i~"}, {"O", "O", "o", "o~"}, {"U", "u", "u", "u~"},
};
// Longest symbols first, so "TCH" is not read as T, C, H.
const SymbolSound consonants[] = {
    {"TCH", "tS", nullptr, nullptr}, {"DJ", "dZ", nullptr, nullptr}, {"NH", "n^", nullptr, nullptr},
    {"RR", "x", nullptr, nullptr},   {"KS", "ks", nullptr, nullptr}, {"LY", "l^", nullptr, nullptr},
    {"NN", "N", nullptr, nullptr},   {"B", "b", nullptr, nullptr},   {"C", "k", nullptr, nullptr},
    {"D", "d", nullptr, nullptr},    {"F", "f", nullptr, nullptr},   {"G", "g", nullptr, nullptr},
    {"J", "Z", nullptr, nullptr},    {"K", "k", nullptr, nullptr},   {"L", "l", nullptr, nullptr},
    {"M", "m", nullptr, nullptr},    {"N", "n", nullptr, nullptr},   {"P", "p", nullptr, nullptr},
    {"Q", "k", nullptr, nullptr},    {"R", "*", nullptr, nullptr},   {"S", "s", nullptr, nullptr},
    {"T", "t", nullptr, nullptr},    {"V", "v", nullptr, nullptr},   {"X", "S", nullptr, nullptr},
    {"Z", "z", nullptr, nullptr},
};

enum TokenKind { vowelToken, glideToken, consonantToken };
struct Token {
  TokenKind kind;
  const SymbolSound* sound;  // vowels and consonants
  char glide;                // 'W' or 'Y'
};

}  // namespace

bool spellUnit(const std::string& name, UnitSpelling& spelling) {
  spelling = UnitSpelling{};
  if (name.size() < 2 || name[0] != '$') return false;
  std::string body = name.substr(1);
  char mark = 0;
  if (body.size() > 4 && body.compare(body.size() - 4, 4, "CIRC") == 0) {
    mark = '^';
    body.resize(body.size() - 4);
  } else if (body.size() > 3 && body.compare(body.size() - 3, 3, "TIL") == 0) {
    mark = '~';
    body.resize(body.size() - 3);
  }
  std::vector<Token> tokens;
  for (size_t i = 0; i < body.size();) {
    char c = body[i];
    if (c == 'W' || c == 'Y') {
      tokens.push_back({glideToken, nullptr, c});
      ++i;
      continue;
    }
    const SymbolSound* found = nullptr;
    for (const SymbolSound& v : vowels)
      if (v.symbol[0] == c) found = &v;
    if (found != nullptr) {
      tokens.push_back({vowelToken, found, 0});
      ++i;
      continue;
    }
    for (const SymbolSound& k : consonants) {
      size_t n = std::strlen(k.symbol);
      if (body.compare(i, n, k.symbol) == 0) {
        found = &k;
        break;
      }
    }
    if (found == nullptr) return false;
    tokens.push_back({consonantToken, found, 0});
    i += std::strlen(found->symbol);
  }
  if (tokens.empty()) return false;
  // A marked glide alone ("$YCIRC", left when "$EYCIRC" is rebuilt) is the vowel the glide stands for.
  if (mark != 0 && tokens.size() == 1 && tokens[0].kind == glideToken)
    tokens[0] = {vowelToken, tokens[0].glide == 'W' ? &vowels[4] : &vowels[2], 0};
  // The mark belongs to the last vowel: in "$AWTIL" the group was vowel, glide, mark.
  int markedVowel = -1;
  for (size_t i = 0; i < tokens.size(); ++i)
    if (tokens[i].kind == vowelToken) markedVowel = static_cast<int>(i);
  if (mark != 0 && markedVowel < 0) return false;
  bool stressed = false;
  for (size_t i = 0; i < tokens.size(); ++i) {
    const Token& t = tokens[i];
    bool afterVowel = i > 0 && (tokens[i - 1].kind == vowelToken || tokens[i - 1].kind == glideToken);
    bool beforeVowel = i + 1 < tokens.size() && tokens[i + 1].kind == vowelToken;
    std::string sound;
    if (t.kind == consonantToken) {
      sound = t.sound->plain;
    } else if (t.kind == vowelToken) {
      const char* s = t.sound->plain;
      if (static_cast<int>(i) == markedVowel && mark == '^') s = t.sound->circ;
      if (static_cast<int>(i) == markedVowel && mark == '~') s = t.sound->til;
      sound = s;
    } else if (beforeVowel && !afterVowel) {
      // An onset glide, as in "kwa". A character, not a one-letter literal, and append below rather than
      // "$" + text: g++ 12 at -O3 warns falsely (-Wrestrict) inside std::string for those.
      sound = t.glide == 'W' ? 'w' : 'j';
    } else {
      // A glide after a vowel makes a diphthong; after a nasal vowel it stays nasal ("ão", "õe").
      bool nasal = i > 0 && static_cast<int>(i) - 1 == markedVowel && mark == '~';
      sound = t.glide == 'W' ? (nasal ? "U~" : "U") : (nasal ? "j" : "I");
      if (nasal && t.glide == 'W') {
        // espeak-ng spells ão as "&U~": drop the vowel's own tilde.
        if (spelling.phonemes.size() >= 1 && spelling.phonemes.back() == '~') spelling.phonemes.pop_back();
      }
    }
    bool vowelLike = t.kind == vowelToken || (t.kind == glideToken && !beforeVowel && !afterVowel);
    if (vowelLike && !stressed) {
      spelling.phonemes += "'";
      stressed = true;
      std::strncpy(spelling.firstVowel, t.kind == vowelToken ? t.sound->plain : (t.glide == 'W' ? "u" : "i"),
                   sizeof spelling.firstVowel - 1);
      if (i == 0) spelling.startsWithVowel = true;
    }
    spelling.phonemes += sound;
  }
  const Token& last = tokens.back();
  spelling.endsWithVowel = last.kind != consonantToken;
  spelling.endsWithGlide = last.kind == glideToken;
  return true;
}

std::vector<std::string> standardUnitNames() {
  std::vector<std::string> names;
  const char* nuclei[] = {"A", "ACIRC", "ATIL", "E", "ECIRC", "ETIL", "I", "ITIL", "O", "OCIRC", "OTIL", "U", "UTIL"};
  for (const char* v : nuclei) names.push_back(std::string("$") + v);
  names.push_back("$W");
  names.push_back("$Y");
  for (const SymbolSound& k : consonants) {
    if (std::strcmp(k.symbol, "C") == 0 || std::strcmp(k.symbol, "Q") == 0) continue;
    names.push_back(std::string("$") + k.symbol);
    if (std::strcmp(k.symbol, "NN") == 0 || std::strcmp(k.symbol, "KS") == 0) continue;
    for (const char* v : nuclei) {
      std::string n = std::string("$") + k.symbol + v;
      if (n.size() <= diphoneNameBytes) names.push_back(n);
    }
  }
  return names;
}

std::vector<std::string> rebuiltNames(const std::string& name) {
  const size_t n = name.size();
  if (n <= 2) return {};
  const char last = name[n - 1];
  // The glides come in small letters from the group, which the rules count with the vowels.
  if (std::strchr("AEIOUWY", last) != nullptr) return {name.substr(0, n - 1), std::string("$") + last};
  if (n >= 7 && name.compare(n - 4, 4, "CIRC") == 0) return {name.substr(0, n - 5), std::string("$").append(name, n - 5)};
  if (n >= 4 && name.compare(n - 3, 3, "TIL") == 0) {
    std::string base = name.substr(0, n - 3);
    char vowel = base.back();
    if (vowel == 'I' || vowel == 'U') return {base, "$NN"};
    return {base + "CIRC", "$NN"};
  }
  return {};
}
