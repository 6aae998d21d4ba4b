// The pronunciation rules and the exceptions dictionary: their records, the loaders of "regras.rgr"
// and "portug.exc", and the start-up and release of what they hold.
#pragma once
#include <cstdint>

#include "common/shorttext.h"

constexpr int ruleFieldLimit = 5;         // characters of a context or a target
constexpr int ruleReplacementLimit = 11;  // characters of a replacement
constexpr int firstRuleCode = 32;         // space: the first character with a list
constexpr int lastRuleCode = 95;          // underscore: the last one
constexpr int ruleListCount = lastRuleCode - firstRuleCode + 1;
constexpr int exceptionLimit = 500;     // entries of the exceptions table
constexpr long ruleReserveBytes = 100;  // bytes that must be left in one piece to store a rule

struct RuleField {
  uint8_t length;
  char chars[ruleFieldLimit];
};

struct RuleReplacement {
  uint8_t length;
  char chars[ruleReplacementLimit];
};

struct PronunciationRule {
  RuleField leftContext;        // matched leftwards from the character before the target
  RuleField target;             // the letters the rule consumes (upper case)
  RuleField rightContext;       // matched rightwards from the character after the target
  RuleReplacement replacement;  // the phonetic piece written for the target
  PronunciationRule* next;      // the following rule of the same list
};

// One list per character code 32 to 95, in file order.
struct RuleIndex {
  PronunciationRule* lists[ruleListCount];
};

// Key and value each point at a heap block of one length byte followed by exactly that many characters.
struct ExceptionEntry {
  uint8_t* key;
  uint8_t* value;
};

struct ExceptionTable {
  ExceptionEntry entries[exceptionLimit];  // entry n is entries[n - 1]
  int16_t exceptionCount;
};

// Start-up state of the translator: all 64 lists empty, no exceptions (anything held is released).
void resetTranslatorDefaults();

// Splits one rules line in a single left-to-right pass into its four fields; next is empty.
PronunciationRule parseRuleLine(const ShortText& line);

// Empties the lists and the exceptions (releasing what they held), opens the file, and appends each
// line's rule to the list of its target's first character. False when the file does not open (the
// lists are then empty). Lines whose target is empty or starts outside 32..95 are left out.
bool loadRules(const ShortText& path);

// Reads up to 500 non-empty lines "key=value|comment" into the exceptions table (releasing what it
// held first). False when the file does not open. Out of heap is the fatal run-time error.
bool loadExceptions(const ShortText& path);

// Frees every rule and exception entry and leaves the lists empty; a second call does nothing more.
void releaseRulesAndExceptions();

// The list of character code c, or null for an empty list or a code outside 32..95.
const PronunciationRule* ruleList(uint8_t c);
// Number of exceptions in use, and entry n (1..exceptionCount).
int16_t exceptionCount();
const ExceptionEntry& exceptionEntry(int n);
// An entry's key or value as a text.
ShortText exceptionText(const uint8_t* block);

// A way for tools to hear about rules lines that the loader leaves out or that look damaged; the
// program installs none and stays silent. lineNumber counts from 1.
using RuleLineReporter = void (*)(int lineNumber, const ShortText& line, const char* reason);
void setRuleLineReporter(RuleLineReporter reporter);

// How many bytes can still be had in one piece. The standard heap gives no such figure, so this is
// unlimited unless a budget was set: tests set one to see the loader stop at its 100-byte reserve.
long largestAllocatableBytes();
// bytes < 0: no budget. Every rule the loader stores counts against the budget.
void setTranslatorHeapBudget(long bytes);
