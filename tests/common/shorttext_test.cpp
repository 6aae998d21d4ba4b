// ShortText keeps at most 255 characters, whatever the operation, and stays NUL-terminated.
#include <gtest/gtest.h>

#include <string>

#include "common/shorttext.h"

namespace {

// Goes by the length, not the terminator, so a wrong length shows in the comparison.
std::string asString(const ShortText& t) { return std::string(t.chars, t.length); }

// The terminator sits at chars[length], so a full text of 255 needs a 256th byte.
void expectWellFormed(const ShortText& t) {
  EXPECT_LE(t.length, shortTextCapacity);
  EXPECT_EQ(t.chars[t.length], 0);
}

TEST(ShortTextTest, EveryGrowingOperationKeepsTheFirst255Characters) {
  const std::string long300(300, 'x');
  const std::string a250(250, 'a');
  const std::string b10(10, 'b');

  ShortText built = shortText(long300.c_str());
  EXPECT_EQ(asString(built), std::string(255, 'x'));
  expectWellFormed(built);

  ShortText ranged = shortText(long300.data(), long300.size());
  EXPECT_EQ(ranged.length, 255);

  // 250 + 10 makes 260, so only the first five b's fit.
  ShortText appended = shortText(a250.c_str());
  textAppend(appended, b10.c_str());
  EXPECT_EQ(asString(appended), a250 + std::string(5, 'b'));
  expectWellFormed(appended);

  ShortText full = shortText(long300.c_str());
  textAppendChar(full, 'z');
  EXPECT_EQ(asString(full), std::string(255, 'x'));

  // Appending a text to itself doubles it up to the limit.
  ShortText self = shortText(std::string(200, 's').c_str());
  // Source and target are one object here: the append must not chase its own growing length.
  textAppend(self, self);
  EXPECT_EQ(asString(self), std::string(255, 's'));
  expectWellFormed(self);

  // Inserting near the front pushes the tail out past the limit.
  ShortText inserted = shortText(a250.c_str());
  // Positions count from 1, so the b's go before the second a: 1 + 10 + 244 = 255, and the last
  // five a's drop out.
  textInsert(inserted, shortText(b10.c_str()), 2);
  EXPECT_EQ(asString(inserted), "a" + b10 + std::string(244, 'a'));
  expectWellFormed(inserted);

  // The lowest 64-bit value has no positive counterpart, so converting it by plain negation would
  // overflow.
  EXPECT_EQ(asString(textFromInt(-9223372036854775807LL - 1)), "-9223372036854775808");
}

TEST(ShortTextTest, PositionsOutsideTheTextAreHarmless) {
  ShortText t = shortText("abcdef");
  struct Case {
    int start, count;
    const char* copied;
    const char* afterDelete;
  } cases[] = {
      {1, 3, "abc", "def"}, {4, 99, "def", "abc"},         {0, 2, "ab", "abcdef"}, {7, 1, "", "abcdef"},
      {3, 0, "", "abcdef"}, {-5, 100, "abcdef", "abcdef"}, {6, 1, "f", "abcde"},
  };
  // A start below 1 is treated differently by the two: textCopy takes it as 1 with the count
  // unreduced, so 0 and 2 give "ab", while textDelete removes nothing.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "start " << c.start << " count " << c.count);
    EXPECT_EQ(asString(textCopy(t, c.start, c.count)), c.copied);
    ShortText d = t;
    textDelete(d, c.start, c.count);
    EXPECT_EQ(asString(d), c.afterDelete);
    expectWellFormed(d);
  }
  EXPECT_EQ(textAt(t, 0), 0);
  EXPECT_EQ(textAt(t, 7), 0);
  EXPECT_EQ(textAt(t, 6), 'f');
  ShortText s = t;
  // Position 7 is one past the end: setting there does not lengthen the text.
  textSet(s, 7, 'z');
  textSet(s, 0, 'z');
  EXPECT_EQ(asString(s), "abcdef");

  ShortText tail = t;
  // Unlike textSet, textInsert moves a position outside the text to the nearer end.
  textInsert(tail, shortText("XY"), 99);
  EXPECT_EQ(asString(tail), "abcdefXY");
  ShortText head = t;
  textInsert(head, shortText("XY"), -3);
  EXPECT_EQ(asString(head), "XYabcdef");
}

TEST(ShortTextTest, SearchAndCompareSeeBytesNotCStrings) {
  // A Latin-1 text with a byte above 127 and a search for the last place.
  ShortText t = shortText(
      "ol\xe1 m\xe3"
      "e");
  EXPECT_EQ(textPos(shortText("\xe3"), t), 6);
  EXPECT_EQ(textPos(shortText("e"), t), 7);
  EXPECT_EQ(textPos(shortText(""), t), 0);
  // The match runs out of text at the z, so the result is 0. The literal is split because a hex
  // escape would take the e as another digit.
  EXPECT_EQ(textPos(shortText("m\xe3"
                              "ez"),
                    t),
            0);
  EXPECT_TRUE(textEquals(t,
                         "ol\xe1 m\xe3"
                         "e"));
  EXPECT_FALSE(textEquals(t, "ol\xe1"));
  // The byte must come back unsigned; as a signed char it would be -31.
  EXPECT_EQ(textAt(t, 3), 0xE1);
}

}  // namespace
