#include "translator/rules.h"

#include <climits>
#include <cstdlib>
#include <cstring>

#include "common/files.h"
#include "common/programend.h"

static struct {
  RuleIndex index{};
  PronunciationRule* tails[ruleListCount]{};  // last rule of each list, so appending stays cheap
  ExceptionTable exceptions{};
  RuleLineReporter reporter = nullptr;
  long heapBudget = -1;
} rules;

static void releaseExceptions() {
  for (int n = 0; n < rules.exceptions.exceptionCount; ++n) {
    std::free(rules.exceptions.entries[n].key);
    std::free(rules.exceptions.entries[n].value);
    rules.exceptions.entries[n] = ExceptionEntry{};
  }
  rules.exceptions.exceptionCount = 0;
}

void releaseRulesAndExceptions() {
  for (int i = 0; i < ruleListCount; ++i) {
    PronunciationRule* rule = rules.index.lists[i];
    while (rule != nullptr) {
      PronunciationRule* next = rule->next;
      std::free(rule);
      rule = next;
    }
    rules.index.lists[i] = nullptr;
    rules.tails[i] = nullptr;
  }
  releaseExceptions();
}

void resetTranslatorDefaults() {
  // At start-up nothing is held; later, whatever is held is given back rather than lost.
  releaseRulesAndExceptions();
}

// Copies the bytes [from, to) of the line, keeping the first `limit` of them.
static void copyField(const ShortText& line, int from, int to, int limit, uint8_t& length, char* chars) {
  int count = to - from;
  if (count > limit) count = limit;
  if (count < 0) count = 0;
  if (count > 0) std::memcpy(chars, line.chars + from, static_cast<size_t>(count));
  length = static_cast<uint8_t>(count);
}

// Index of the first `delimiter` at or after `from`, or the line's length when there is none.
static int findDelimiter(const ShortText& line, int from, char delimiter) {
  for (int i = from; i < line.length; ++i) {
    if (line.chars[i] == delimiter) return i;
  }
  return line.length;
}

PronunciationRule parseRuleLine(const ShortText& line) {
  // Each field ends at its delimiter. A missing delimiter runs its field to the end of the line, and the
  // scan then starts past the end, so every later field comes out empty.
  static constexpr char delimiters[4] = {'(', ')', '=', '|'};
  int start[4], stop[4];
  int from = 0;
  for (int f = 0; f < 4; ++f) {
    start[f] = from;
    if (from > line.length) {
      stop[f] = from;
      continue;
    }
    stop[f] = findDelimiter(line, from, delimiters[f]);
    from = stop[f] + 1;
  }
  PronunciationRule rule{};
  copyField(line, start[0], stop[0], ruleFieldLimit, rule.leftContext.length, rule.leftContext.chars);
  copyField(line, start[1], stop[1], ruleFieldLimit, rule.target.length, rule.target.chars);
  copyField(line, start[2], stop[2], ruleFieldLimit, rule.rightContext.length, rule.rightContext.chars);
  copyField(line, start[3], stop[3], ruleReplacementLimit, rule.replacement.length, rule.replacement.chars);
  rule.next = nullptr;
  return rule;
}

long largestAllocatableBytes() { return rules.heapBudget < 0 ? LONG_MAX : rules.heapBudget; }

void setTranslatorHeapBudget(long bytes) { rules.heapBudget = bytes; }

void setRuleLineReporter(RuleLineReporter reporter) { rules.reporter = reporter; }

static void report(int lineNumber, const ShortText& line, const char* reason) {
  if (rules.reporter != nullptr) rules.reporter(lineNumber, line, reason);
}

bool loadRules(const ShortText& path) {
  // Whatever an earlier load left is given back here rather than leaked; after freeSpeechData this
  // finds nothing to free.
  releaseRulesAndExceptions();
  TextFile file;
  if (!openTextForReading(file, path)) return false;
  int lineNumber = 0;
  while (!textAtEnd(file)) {
    ShortText line = readTextLine(file);
    ++lineNumber;
    if (largestAllocatableBytes() < ruleReserveBytes) {
      report(lineNumber, line, "out of memory: this line and the rest of the file are not read");
      break;
    }
    PronunciationRule parsed = parseRuleLine(line);
    if (std::memchr(line.chars, '\n', line.length) != nullptr) {
      report(lineNumber, line, "holds a line feed: lines of this file end in CR LF");
    }
    if (parsed.target.length == 0) {
      report(lineNumber, line, "empty target: left out");
      continue;
    }
    uint8_t first = static_cast<uint8_t>(parsed.target.chars[0]);
    if (first < firstRuleCode || first > lastRuleCode) {
      report(lineNumber, line, "target starts with a character outside 32..95 (lower case?): left out");
      continue;
    }
    auto* rule = static_cast<PronunciationRule*>(std::malloc(sizeof(PronunciationRule)));
    if (rule == nullptr) {
      report(lineNumber, line, "out of memory: this line and the rest of the file are not read");
      break;
    }
    if (rules.heapBudget >= 0) rules.heapBudget -= static_cast<long>(sizeof(PronunciationRule));
    *rule = parsed;
    int list = first - firstRuleCode;
    if (rules.tails[list] == nullptr) {
      rules.index.lists[list] = rule;
    } else {
      rules.tails[list]->next = rule;
    }
    rules.tails[list] = rule;
  }
  closeText(file);
  return true;
}

// A heap block of the length byte and exactly `count` characters.
static uint8_t* storeText(const char* chars, int count) {
  auto* block = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(count) + 1));
  if (block == nullptr) fatalRuntimeError(errorHeapOverflow, "loadExceptions");
  block[0] = static_cast<uint8_t>(count);
  if (count > 0) std::memcpy(block + 1, chars, static_cast<size_t>(count));
  return block;
}

bool loadExceptions(const ShortText& path) {
  releaseExceptions();
  TextFile file;
  if (!openTextForReading(file, path)) return false;
  while (!textAtEnd(file) && rules.exceptions.exceptionCount < exceptionLimit) {
    ShortText line = readTextLine(file);
    if (line.length == 0) continue;
    textAppend(line, "|=|");  // cut at 255: a long line may lose part or all of it
    // The scans stop at the end of the line, so a line too long for the whole "|=|" still parses.
    int equals = findDelimiter(line, 0, '=');
    int valueStart = equals < line.length ? equals + 1 : line.length;
    int bar = findDelimiter(line, valueStart, '|');
    ExceptionEntry& entry = rules.exceptions.entries[rules.exceptions.exceptionCount];
    entry.key = storeText(line.chars, equals);
    entry.value = storeText(line.chars + valueStart, bar - valueStart);
    ++rules.exceptions.exceptionCount;
  }
  closeText(file);
  return true;
}

const PronunciationRule* ruleList(uint8_t c) {
  if (c < firstRuleCode || c > lastRuleCode) return nullptr;
  return rules.index.lists[c - firstRuleCode];
}

int16_t exceptionCount() { return rules.exceptions.exceptionCount; }

const ExceptionEntry& exceptionEntry(int n) { return rules.exceptions.entries[n - 1]; }

ShortText exceptionText(const uint8_t* block) {
  if (block == nullptr) return ShortText{};
  return shortText(reinterpret_cast<const char*>(block + 1), block[0]);
}
