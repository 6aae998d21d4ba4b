/*
 * Checks the two steps that turn raw text into items for the rules. prepareText rewrites accented
 * bytes as a base letter followed by its mark but keeps capitals ("D'a" gives "Da"); nextWord then
 * cuts that text into lower-cased words and single characters and leaves each one in the shared
 * word buffer. itemsOf runs both in that order, so its expected items are in rewritten spelling.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/translator/translator_fixture.h"

namespace {

// The spaces on both sides make nextWord read the marker as an item of its own, as the tab case of
// the NextWord test shows.
const std::string marker = std::string(" ") + static_cast<char>(unmappedCharMarker) + " ";

TEST(PrepareText, RewritesLettersMarksAndUnmappedCharacters) {
  struct Case {
    std::string text, prepared;
  } cases[] = {
      {"Wagner", "uagner"},
      {"Yara", "iara"},
      {"d'\xE1gua", "da'gua"},  // the apostrophe after d goes, the accent stays
      {"D'a", "Da"},
      {"'a", "'a"},  // at the start nothing precedes it
      {"a\xE7\xE3o", "assa~o"},
      {"\x87\x83", "ssa^"},  // DOS code page bytes are read too
      {"a\tb", "a" + marker + "b"},
      {"\xDF", marker},  // an empty replacement is the marker
      {"\xDC\x81", "uu\""},
      {"\x98", "y-"},  // a table's y stays a y
      {"\xA7\xAB\xBB", "\xA7\xAA\xBA"},
      {"\xD8\xBF\xAD", "0?!"},
      {"x~`^\"'\x7f", "x~`^\"'\x7f"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(str(prepareText(shortText(c.text.c_str(), c.text.size()))), c.prepared) << c.text;
  }
}

// Each \xE1 grows to two characters, so 200 bytes would need 400. The cut at 255 falls inside a
// pair: the last "a" stays and its accent is lost.
TEST(PrepareText, KeepsTheFirst255CharactersOfTheRewriting) {
  std::string text(200, '\xE1');
  std::string expected;
  for (int i = 0; i < 200; ++i) expected += "a'";
  EXPECT_EQ(str(prepareText(shortText(text.c_str(), text.size()))), expected.substr(0, 255));
}

struct Item {
  std::string chars;
  int vowels;
  bool accent;
  bool operator==(const Item& o) const = default;
};
// googletest finds this overload through Item's namespace and uses it to print readable items when
// a comparison fails.
void PrintTo(const Item& item, std::ostream* os) {
  *os << "{\"" << item.chars << "\", " << item.vowels << ", " << item.accent << "}";
}

std::vector<Item> itemsOf(const std::string& text) {
  ShortText prepared = prepareText(shortText(text.c_str(), text.size()));
  std::vector<Item> items;
  // Positions count from 1, and nextWord moves this one past what it read, until it returns false
  // at the end of the text.
  int16_t position = 1;
  while (nextWord(prepared, position)) {
    const WordBuffer& w = wordBuffer();
    // Copied at once, because the next call of nextWord overwrites the same buffer.
    items.push_back({itemText(), w.vowelCount, w.hasAccentMark});
  }
  return items;
}

TEST(NextWord, TakesWordsAndSingleCharacters) {
  struct Case {
    std::string text;
    std::vector<Item> items;
  } cases[] = {
      {"  Ol\xE1, mundo", {{"ola'", 2, true}, {",", 0, false}, {"mundo", 2, false}}},
      {"abc123", {{"abc", 1, false}, {"1", 0, false}, {"2", 0, false}, {"3", 0, false}}},
      {"ling\xFCi\xE7"
       "a",
       {{"linguissa", 4, false}}},
      {"ling\x81i\x87"
       "a",
       {{"lingu\"issa", 4, false}}},  // the double quote is no accent
      {"CASA Azul", {{"casa", 2, false}, {"azul", 2, false}}},
      {"p\xEAra-doce", {{"pe^ra", 2, true}, {"-", 0, false}, {"doce", 2, false}}},
      {"\t", {{"\x01", 0, false}}},
      {"x\xA7y", {{"x", 0, false}, {"\xA7", 0, false}, {"i", 1, false}}},
      {"'ab", {{"'", 0, false}, {"ab", 1, false}}},  // a word starts with a letter
      {"   ", {}},
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(itemsOf(c.text), c.items) << c.text;
}

}  // namespace
