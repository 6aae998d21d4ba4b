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
  char mark;                 // a vowel's '^' or '~', else 0
  bool stressed;             // a vowel (or a glide heard as one) that takes espeak-ng's stress mark
};

// Reads symbols in capitals ("KA", "TCHI", "AW") into tokens; false at a symbol our alphabet does not
// have. Marks are the caller's: a name carries one at its end, a transcription one after any vowel.
bool readSymbol(const std::string& body, size_t& i, std::vector<Token>& tokens) {
  char c = body[i];
  if (c == 'W' || c == 'Y') {
    tokens.push_back({glideToken, nullptr, c, 0, false});
    ++i;
    return true;
  }
  for (const SymbolSound& v : vowels) {
    if (v.symbol[0] == c) {
      tokens.push_back({vowelToken, &v, 0, 0, false});
      ++i;
      return true;
    }
  }
  for (const SymbolSound& k : consonants) {
    size_t n = std::strlen(k.symbol);
    if (body.compare(i, n, k.symbol) == 0) {
      tokens.push_back({consonantToken, &k, 0, 0, false});
      i += n;
      return true;
    }
  }
  return false;
}

bool beforeVowelAt(const std::vector<Token>& tokens, size_t i) {
  return i + 1 < tokens.size() && tokens[i + 1].kind == vowelToken;
}
bool afterVowelAt(const std::vector<Token>& tokens, size_t i) {
  return i > 0 && (tokens[i - 1].kind == vowelToken || tokens[i - 1].kind == glideToken);
}
// A glide with no vowel on either side is heard as its vowel ("$W" alone).
bool vowelLike(const std::vector<Token>& tokens, size_t i) {
  return tokens[i].kind == vowelToken ||
         (tokens[i].kind == glideToken && !beforeVowelAt(tokens, i) && !afterVowelAt(tokens, i));
}

// espeak-ng's phoneme input for one word's tokens, with "'" before each stressed one.
std::string phonemesOf(const std::vector<Token>& tokens) {
  std::string phonemes;
  for (size_t i = 0; i < tokens.size(); ++i) {
    const Token& t = tokens[i];
    std::string sound;
    if (t.kind == consonantToken) {
      sound = t.sound->plain;
    } else if (t.kind == vowelToken) {
      sound = t.mark == '^' ? t.sound->circ : t.mark == '~' ? t.sound->til : t.sound->plain;
    } else if (beforeVowelAt(tokens, i) && !afterVowelAt(tokens, i)) {
      // Characters, not one-letter literals: g++ 12 at -O3 warns falsely (-Wrestrict) inside std::string
      // on assigning those.
      sound = t.glide == 'W' ? 'w' : 'j';  // an onset glide, as in "kwa"
    } else if (i > 0 && !afterVowelAt(tokens, i)) {
      sound = t.glide == 'W' ? 'u' : 'i';  // after a consonant, with no vowel: the glide is the vowel
    } else {
      // A glide after a vowel makes a diphthong; after a nasal vowel it stays nasal ("ão", "õe").
      // espeak-ng knows the nasal "U~" only in ão, which it spells "&U~" (the vowel's own tilde goes);
      // after another nasal vowel its "U~" swallows what follows, so the glide is "w" there.
      bool nasal = i > 0 && tokens[i - 1].kind == vowelToken && tokens[i - 1].mark == '~';
      bool nasalA = nasal && tokens[i - 1].sound == &vowels[0];
      sound = t.glide == 'W' ? (nasalA ? "U~" : nasal ? "w" : "U") : (nasal ? "j" : "I");
      if (nasalA && t.glide == 'W' && !phonemes.empty() && phonemes.back() == '~') phonemes.pop_back();
    }
    if (t.stressed) phonemes += "'";
    phonemes += sound;
  }
  return phonemes;
}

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
  for (size_t i = 0; i < body.size();)
    if (!readSymbol(body, i, tokens)) return false;
  if (tokens.empty()) return false;
  // A marked glide alone ("$YCIRC", left when "$EYCIRC" is rebuilt) is the vowel the glide stands for.
  if (mark != 0 && tokens.size() == 1 && tokens[0].kind == glideToken)
    tokens[0] = {vowelToken, tokens[0].glide == 'W' ? &vowels[4] : &vowels[2], 0, 0, false};
  // The mark belongs to the last vowel: in "$AWTIL" the group was vowel, glide, mark.
  int markedVowel = -1;
  for (size_t i = 0; i < tokens.size(); ++i)
    if (tokens[i].kind == vowelToken) markedVowel = static_cast<int>(i);
  if (mark != 0 && markedVowel < 0) return false;
  if (markedVowel >= 0) tokens[static_cast<size_t>(markedVowel)].mark = mark;
  // The stress goes on the first vowel, so that it is long and steady.
  for (size_t i = 0; i < tokens.size(); ++i) {
    if (!vowelLike(tokens, i)) continue;
    tokens[i].stressed = true;
    const Token& t = tokens[i];
    std::strncpy(spelling.firstVowel, t.kind == vowelToken ? t.sound->plain : (t.glide == 'W' ? "u" : "i"),
                 sizeof spelling.firstVowel - 1);
    spelling.startsWithVowel = i == 0;
    break;
  }
  spelling.phonemes = phonemesOf(tokens);
  const Token& last = tokens.back();
  spelling.endsWithVowel = last.kind != consonantToken;
  spelling.endsWithGlide = last.kind == glideToken;
  return true;
}

bool espeakInputOfTranscription(const std::string& transcription, std::string& input) {
  input.clear();
  std::vector<Token> tokens;
  std::string words;
  bool ok = true;
  auto endWord = [&]() {
    if (tokens.empty()) return;
    if (!words.empty()) words += ' ';
    words += phonemesOf(tokens);
    tokens.clear();
  };
  for (size_t i = 0; i < transcription.size();) {
    char c = transcription[i];
    if (c == '[' || c == ']') {
      endWord();
      ++i;
    } else if (c == '/' || c == ' ' || c == '|') {
      ++i;
    } else if (c == '_') {
      i += 2;  // a recorded character: no phonemes of ours
    } else if (c == '^' || c == '~') {
      if (tokens.empty() || tokens.back().kind != vowelToken) ok = false;
      if (!tokens.empty()) tokens.back().mark = c;
      ++i;
    } else {
      bool stressed = std::strchr("AEIOU", c) != nullptr;
      // Symbols are small letters, a stressed vowel a capital; the table is in capitals.
      std::string upper;
      for (size_t j = i; j < transcription.size() && j < i + 3; ++j) {
        char u = transcription[j];
        upper += u >= 'a' && u <= 'z' ? static_cast<char>(u - 'a' + 'A') : u;
      }
      size_t used = 0;
      if (!readSymbol(upper, used, tokens)) {
        ok = false;
        ++i;
        continue;
      }
      // "TCH" read from "tch" but never across a capital: "tCh" is no symbol of ours anyway.
      tokens.back().stressed = stressed && tokens.back().kind == vowelToken;
      i += used;
    }
  }
  endWord();
  input = "[[" + words + "]]";
  return ok;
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
  if (n >= 7 && name.compare(n - 4, 4, "CIRC") == 0)
    return {name.substr(0, n - 5), std::string("$").append(name, n - 5)};
  if (n >= 4 && name.compare(n - 3, 3, "TIL") == 0) {
    std::string base = name.substr(0, n - 3);
    char vowel = base.back();
    if (vowel == 'I' || vowel == 'U') return {base, "$NN"};
    return {base + "CIRC", "$NN"};
  }
  return {};
}
