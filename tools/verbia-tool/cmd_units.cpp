// verbia-tool units [--summary | --names] [--speed N] [--phonetic | --grammar]: for each word read on
// standard input (UTF-8, words separated by blanks or lines), the database names the synthesiser asks
// for when it speaks the word, each marked found, rebuilt (missing, made from shorter names), noise (a
// missing short name somewhere in it) or silent (a name nothing could be made of). The words go through
// the translator and speakPhonetic exactly as speech does; only the sound is thrown away.
//   --phonetic each line of standard input is a transcription, spoken as it stands
//   --grammar  instead of standard input, every unit of our alphabet's syllables (visitUnitGrammar):
//              the names any transcription of our rules can ask for
//   --summary  one line: words=N found=N rebuilt=N noise=N silent=N (a word counts under its worst name)
//   --names    the distinct names asked for as the index holds them (in capitals), one a line in byte
//              order: what the voice must hold (names over 8 characters can never be found)
//   --rules RULES EXCEPTIONS  host paths of the rules and exceptions to use instead of the data folder's
// Without a database the names are still listed (every one is then missing). Only files are used, so
// no host is started.
//
// verbia-tool units --cut: each line of standard input "word<TAB>transcription" (what verbia-tool
// phonetic prints; lines without a tab are passed over) has its transcription cut into units by the
// synthesiser's own unit reader, as speech cuts it; the distinct units are printed with their counts,
// commonest first ("count<TAB>unit"), and a summary goes to standard error. Units that begin with "_"
// are recordings of single characters, not database names; empty units (punctuation become pauses)
// make no sound and are not listed. No database or rules are read.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "common/files.h"
#include "common/latin1.h"
#include "platform/platform.h"
#include "synth/synth.h"
#include "synth/voicetools.h"
#include "tools/verbia-tool/toolfiles.h"
#include "translator/translator.h"

namespace {

enum Status { statusFound = 0, statusRebuilt = 1, statusNoise = 2, statusSilent = 3 };
const char* const statusNames[] = {"found", "rebuilt", "noise", "silent"};

struct AskedName {
  std::string name;
  Status status;
};

struct {
  std::vector<AskedName> asked;  // names of the word being spoken, at depth 0
  std::set<std::string> distinct;
  long words = 0;
  long counts[4] = {};
} unitsTool;

// A name is told at depth 0 before its rebuilding starts; the deeper events of its parts only make
// its status worse.
void observe(const ShortText& name, double, bool, int depth, LookupOutcome outcome) {
  Status status = statusFound;
  if (outcome == LookupOutcome::missing) status = statusRebuilt;
  if (outcome == LookupOutcome::noise) status = statusNoise;
  if (outcome == LookupOutcome::silent) status = statusSilent;
  if (depth == 0) {
    unitsTool.asked.push_back({std::string(name.chars, name.length), status});
    return;
  }
  if (unitsTool.asked.empty()) return;
  AskedName& top = unitsTool.asked.back();
  if (status > top.status && status != statusRebuilt) top.status = status;
}

void discardSamples(uint8_t*, uint16_t) {}

void putUtf8(const std::string& latin1) {
  char utf8[utf8BytesPerLatin1 * shortTextCapacity];
  size_t n = latin1ToUtf8Into(latin1.data(), latin1.size(), utf8, sizeof utf8);
  std::fwrite(utf8, 1, n, stdout);
}

// Speaks a word, or with asTranscription a transcription as it stands, and counts what it asked for.
void speakWord(const char* utf8, size_t count, bool perWord, bool asTranscription) {
  ShortText word = latin1FromUtf8(utf8, count);
  unitsTool.asked.clear();
  ShortText transcription = word;
  if (!asTranscription) textToPhonetic(word, transcription);
  speakPhonetic(transcription, false);
  Status worst = statusFound;
  for (const AskedName& a : unitsTool.asked) {
    if (a.status > worst) worst = a.status;
    // The index holds names in capitals, so "$kA" and "$ka" ask for the same record.
    std::string stored = a.name;
    for (char& c : stored) {
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    unitsTool.distinct.insert(stored);
  }
  ++unitsTool.words;
  ++unitsTool.counts[worst];
  if (!perWord) return;
  std::fwrite(utf8, 1, count, stdout);
  std::putchar('\t');
  bool first = true;
  for (const AskedName& a : unitsTool.asked) {
    if (!first) std::putchar(' ');
    first = false;
    putUtf8(a.name);
    std::printf(":%s", statusNames[a.status]);
  }
  std::putchar('\n');
}

struct {
  bool perWord = false;
} grammarRun;

void speakGrammarUnit(const ShortText& transcription) {
  speakWord(transcription.chars, static_cast<size_t>(transcription.length), grammarRun.perWord, true);
}

// Reads the next line of standard input into the buffer that getline keeps; false at the end.
bool readLine(char*& line, size_t& capacity, size_t& count) {
  ssize_t got = getline(&line, &capacity, stdin);
  if (got < 0) return false;
  count = static_cast<size_t>(got);
  return true;
}

int cutUnits() {
  setSampleSink(discardSamples);  // the pauses of punctuation fill the block; nothing is played
  clearSynthesisBlock();
  std::map<std::string, long> counts;
  char* line = nullptr;
  size_t capacity = 0, n = 0;
  while (readLine(line, capacity, n)) {
    while (n > 0 && (line[n - 1] == '\n' || line[n - 1] == '\r')) --n;
    const char* tab = static_cast<const char*>(std::memchr(line, '\t', n));
    if (tab == nullptr) continue;
    size_t start = static_cast<size_t>(tab - line) + 1;
    beginTranscription(latin1FromUtf8(line + start, n - start), false);
    while (!transcriptionDone()) {
      ShortText unit = nextUnit();
      if (unit.length > 0) ++counts[std::string(unit.chars, static_cast<size_t>(unit.length))];
    }
  }
  std::free(line);
  clearSynthesisBlock();
  setSampleSink(nullptr);

  std::vector<std::pair<std::string, long>> ordered(counts.begin(), counts.end());
  std::stable_sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
  long recorded = 0, all = 0;
  for (const auto& [unit, count] : ordered) {
    std::printf("%ld\t", count);
    putUtf8(unit);
    std::putchar('\n');
    if (unit[0] == '_') ++recorded;
    all += count;
  }
  std::fflush(stdout);
  long distinct = static_cast<long>(ordered.size());
  std::fprintf(stderr, "units: %ld distinct (%ld for the diphone database, %ld recorded characters), %ld in all\n",
               distinct, distinct - recorded, recorded, all);
  return 0;
}

}  // namespace

int tool_units(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--cut") == 0) return cutUnits();
  bool summary = false, names = false, phonetic = false, grammar = false;
  const char* rulesArg = nullptr;
  const char* exceptionsArg = nullptr;
  int speed = 2;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--summary") == 0) {
      summary = true;
    } else if (std::strcmp(argv[i], "--names") == 0) {
      names = true;
    } else if (std::strcmp(argv[i], "--phonetic") == 0) {
      phonetic = true;
    } else if (std::strcmp(argv[i], "--grammar") == 0) {
      grammar = true;
    } else if (std::strcmp(argv[i], "--speed") == 0 && i + 1 < argc) {
      speed = std::atoi(argv[++i]);
    } else if (std::strcmp(argv[i], "--rules") == 0 && i + 2 < argc) {
      rulesArg = argv[++i];
      exceptionsArg = argv[++i];
    } else {
      std::fprintf(stderr,
                   "usage: verbia-tool units [--summary | --names] [--speed N] [--rules RULES EXCEPTIONS]\n"
                   "                         [--phonetic] < WORDS | TRANSCRIPTIONS\n"
                   "       verbia-tool units [--summary | --names] [--speed N] --grammar\n"
                   "       verbia-tool units --cut < WORD-TAB-TRANSCRIPTION-LINES\n");
      return 2;
    }
  }
  resetSynthDefaults();
  resetTranslatorDefaults();
  int code = loadVoiceAtSpeed(speed);
  if (code == 1) {
    std::fprintf(stderr, "verbia-tool units: database %s not loaded; every name counts as missing\n",
                 synthSettings().diphoneDatabaseName.chars);
  }
  if (rulesArg != nullptr || code != 0) {
    // The rules of the arguments, or those beside the database when its load stopped before them.
    ShortText rules = synthSettings().diphoneDirectory, exceptions;
    if (rules.length > 0 && rules.chars[rules.length - 1] != '\\') textAppendChar(rules, '\\');
    exceptions = rules;
    textAppend(rules, "regras.rgr");
    textAppend(exceptions, "portug.exc");
    if (rulesArg != nullptr && (!fileNameFromHost(rulesArg, rules) || !fileNameFromHost(exceptionsArg, exceptions))) {
      std::fprintf(stderr, "verbia-tool units: a file name is too long for the file layer\n");
      return 1;
    }
    if (!loadRules(rules) || !loadExceptions(exceptions)) {
      std::fprintf(stderr, "verbia-tool units: cannot open %s or %s\n", rules.chars, exceptions.chars);
      freeSpeechData();
      return 1;
    }
  }
  setSampleSink(discardSamples);
  setLookupObserver(observe);

  bool perWord = !summary && !names;
  if (grammar) {
    grammarRun.perWord = perWord;
    visitUnitGrammar(speakGrammarUnit);
  }
  char* line = nullptr;
  size_t capacity = 0;
  ssize_t got;
  while (!grammar && (got = getline(&line, &capacity, stdin)) >= 0) {
    size_t n = static_cast<size_t>(got);
    if (phonetic) {
      while (n > 0 && (line[n - 1] == '\n' || line[n - 1] == '\r')) --n;
      if (n > 0) speakWord(line, n, perWord, true);
      continue;
    }
    size_t i = 0;
    while (i < n) {
      while (i < n && (line[i] == ' ' || line[i] == '\t' || line[i] == '\n' || line[i] == '\r')) ++i;
      size_t start = i;
      while (i < n && !(line[i] == ' ' || line[i] == '\t' || line[i] == '\n' || line[i] == '\r')) ++i;
      if (i > start) speakWord(line + start, i - start, perWord, false);
    }
  }
  std::free(line);
  if (names) {
    for (const std::string& name : unitsTool.distinct) {
      putUtf8(name);
      std::putchar('\n');
    }
  }
  if (summary) {
    std::printf("words=%ld found=%ld rebuilt=%ld noise=%ld silent=%ld\n", unitsTool.words,
                unitsTool.counts[statusFound], unitsTool.counts[statusRebuilt], unitsTool.counts[statusNoise],
                unitsTool.counts[statusSilent]);
  }
  std::fflush(stdout);
  setLookupObserver(nullptr);
  setSampleSink(nullptr);
  freeSpeechData();
  return 0;
}
