#include "hosts/window/windowbox.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Laid {
  BoxLayout box;
  std::vector<std::string> text;  // the body lines that hold text
};

Laid lay(const char* caption, const char* text, int columns = 80, int rows = 25) {
  Laid laid{};
  layoutMessageBox(caption, text, columns, rows, &laid.box);
  for (int i = 0; i < laid.box.lineCount; ++i) {
    const BoxLine& line = laid.box.lines[i];
    EXPECT_LE(line.textColumn + static_cast<int>(std::string(line.text).size()), laid.box.width) << line.text;
    if (line.kind == BoxLineKind::body && line.text[0] != 0) laid.text.push_back(line.text);
  }
  EXPECT_GE(laid.box.left, 0);
  EXPECT_LE(laid.box.left + laid.box.width, columns < 80 ? columns : 80);
  EXPECT_LE(laid.box.top + laid.box.lineCount, rows);
  return laid;
}

TEST(WindowBox, TheFatalErrorIsCaptionTextAndButtonCentred) {
  Laid laid = lay("Erro", "Runtime error 101 at writeTextTo");
  const BoxLayout& box = laid.box;
  ASSERT_EQ(box.lineCount, 6);
  EXPECT_EQ(box.lines[0].kind, BoxLineKind::caption);
  EXPECT_STREQ(box.lines[0].text, "Erro");
  EXPECT_EQ(laid.text, std::vector<std::string>{"Runtime error 101 at writeTextTo"});
  EXPECT_EQ(box.lines[4].kind, BoxLineKind::button);
  EXPECT_STREQ(box.lines[4].text, "OK");
  EXPECT_EQ(box.width, 32 + 4);
  EXPECT_EQ(box.left, (80 - 36) / 2);
  EXPECT_EQ(box.top, (25 - 6) / 2);
  EXPECT_EQ(box.lines[4].textColumn, (36 - 2) / 2);
}

TEST(WindowBox, TextIsFoldedAtBlanksAndLineBreaks) {
  struct Case {
    const char* text;
    int columns;
    std::vector<std::string> lines;
  } cases[] = {
      {"um dois\r\ntr\xeas\rquatro\ncinco", 80, {"um dois", "tr\xeas", "quatro", "cinco"}},
      {"um\r\n\r\ndois\r\n", 80, {"um", "dois"}},                     // an empty paragraph is a blank line, not text
      {"aaaa bbbb cccc dddd", 12, {"aaaa", "bbbb", "cccc", "dddd"}},  // 8 cells of text
      {"aaaa bbbb cccc", 14, {"aaaa bbbb", "cccc"}},
      {"abcdefghijklmnopqrstuvwxyz", 14, {"abcdefghij", "klmnopqrst", "uvwxyz"}},  // a long word is cut
      {"a\tb\x01"
       "c  d",
       80,
       {"a b c d"}},  // controls are blanks, runs of blanks one
  };
  for (const Case& c : cases) EXPECT_EQ(lay("", c.text, c.columns).text, c.lines) << c.text;
  // Text is folded at 60 cells however wide the window.
  std::string words;
  for (int i = 0; i < 30; ++i) words += "palavra ";
  for (const std::string& line : lay("Erro", words.c_str()).text) EXPECT_LE(line.size(), 60u);
}

TEST(WindowBox, ASmallWindowKeepsCaptionAndButton) {
  // The window's smallest size is 16 x 4 cells; the caption is cut to the box, the text to the rows.
  Laid laid = lay("Uma legenda muito comprida", "um dois tr\xeas quatro cinco seis sete", 16, 4);
  const BoxLayout& box = laid.box;
  EXPECT_EQ(box.width, 16);
  ASSERT_EQ(box.lineCount, 4);
  EXPECT_EQ(box.lines[0].kind, BoxLineKind::caption);
  EXPECT_STREQ(box.lines[0].text, "Uma legenda mui");
  EXPECT_EQ(laid.text, (std::vector<std::string>{"um dois tr\xeas", "quatro cinco"}));
  EXPECT_EQ(box.lines[3].kind, BoxLineKind::button);
  // A tall text in a full window: at most the rows, the blank lines kept.
  std::string many;
  for (int i = 0; i < 40; ++i) many += "linha\n";
  Laid tall = lay("Erro", many.c_str());
  EXPECT_EQ(tall.box.lineCount, 25);
  EXPECT_EQ(tall.text.size(), 20u);
  EXPECT_EQ(tall.box.lines[tall.box.lineCount - 2].kind, BoxLineKind::button);
}

}  // namespace
