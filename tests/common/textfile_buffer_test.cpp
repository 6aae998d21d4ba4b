// Text files at the edges of the read buffer and of copyTextLines' 64-byte blocks: lines, CR LF pairs,
// Ctrl-Z and long lines split by a read, and copyTextLines against the line-by-line loop it stands for.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "common/files.h"
#include "tests/support/support.h"

namespace {

constexpr int B = textFileBufferBytes;  // bytes per read

std::string a(int n) { return std::string(static_cast<size_t>(n), 'a'); }

// A table with texts of every length from 1 to 8, so that cuts fall at every place inside a text.
HighByteTexts testTexts() {
  HighByteTexts texts{};
  for (int b = 128; b < 256; ++b) {
    int n = 1 + b % byteTextLimit;
    for (int i = 0; i < n; ++i) texts.text[b - 128][i] = static_cast<char>(i == 0 ? '&' : 'A' + (b + i) % 26);
    texts.length[b - 128] = static_cast<uint8_t>(n);
  }
  texts.text[0xbf - 128][0] = '\xbf';  // and one byte that stands for itself
  texts.length[0xbf - 128] = 1;
  return texts;
}

// The loop copyTextLines stands for, on the file layer's own readTextLine.
std::string lineByLine(const char* name, const HighByteTexts& texts, const std::string& lineEnd) {
  static TextFile in;
  if (!openTextForReading(in, shortText(name))) return "<not opened>";
  std::string out;
  while (!textAtEnd(in)) {
    ShortText line = readTextLine(in);
    std::string text;
    for (int i = 0; i < line.length; ++i) {
      uint8_t c = static_cast<uint8_t>(line.chars[i]);
      if (c < 128) {
        text += static_cast<char>(c);
      } else {
        text.append(texts.text[c - 128], texts.length[c - 128]);
      }
    }
    out += text.substr(0, shortTextCapacity) + lineEnd;
  }
  closeText(in);
  return out;
}

// copyTextLines after what is already in the output, as the generator has it (a leading CR LF).
std::string copied(const char* name, const HighByteTexts& texts, const char* lineEnd) {
  static TextFile in;
  static TextFile out;
  if (!openTextForReading(in, shortText(name))) return "<not opened>";
  if (!createText(out, shortText("C:\\COPY.OUT"))) return "<not created>";
  writeLineTo(out, ShortText{});
  copyTextLines(in, out, texts, lineEnd);
  bool inputAtEnd = textAtEnd(in);
  closeText(in);
  closeText(out);
  std::string bytes = readDosFile("C:\\COPY.OUT");
  if (!inputAtEnd) return "<input left unread>";
  return bytes.compare(0, 2, "\r\n") == 0 ? bytes.substr(2) : "<leading line lost>";
}

TEST(TextFileBuffer, LinesSplitByAReadAreReadWhole) {
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"CR last of a read, LF first of the next", a(B - 1) + "\r\nb", {a(255), "b"}},
      {"CR last of a read, no LF", a(B - 2) + "c\rb\r\n", {a(255), "b"}},
      {"LF first of a read, its CR LF pair just before", a(B - 2) + "\r\n" + "\nb\r\n", {a(255), "\nb"}},
      {"a short line across the edge", a(B - 3) + "\r\n" + "12345\r\n", {a(255), "12345"}},
      {"line end as the very last byte read", "ab\r\n" + a(B - 5) + "\r", {"ab", a(255)}},
      {"Ctrl-Z first of a read", a(B) + "\x1a" "hidden\r\n", {a(255)}},
      {"Ctrl-Z right after a CR at the edge", "x\r\n" + a(B - 4) + "\r\x1a" "hidden", {"x", a(255)}},
      {"a line of 300 characters split by the read", a(B - 100) + "\r\n" + std::string(300, 'z') + "\r\nnext",
       {a(255), std::string(255, 'z'), "next"}},
  };
  for (const Case& c : cases) {
    writeDosFile("C:\\EDGE.TXT", c.bytes);
    EXPECT_EQ(readDosTextLines("C:\\EDGE.TXT"), c.lines) << c.what;
  }
}

TEST(TextFileBuffer, CopyTextLinesIsTheLineByLineLoop) {
  const std::string e = "\xe9";  // replaced by a text of 2 characters
  std::string highs;
  for (int b = 128; b < 256; ++b) highs += static_cast<char>(b);
  struct Case {
    const char* what;
    std::string bytes;
  };
  const Case cases[] = {
      {"empty file", ""},
      {"one line end", "\r\n"},
      {"CR alone, LF alone", "\r\n\r\n\rx\ny\r\n\n"},
      {"no line end at the end", "one\r\ntwo"},
      {"every byte above 127", highs + "\r\n" + highs + highs + "\r\n"},
      {"cut at 255 inside a text and after it",
       a(254) + "\xff" "\r\n" + a(253) + "\xff" "b\r\n" + a(255) + e},
      {"254 to 256 bytes of texts", std::string(254, '\xe9') + "\r" + std::string(255, '\xef') + "\r\n" +
                                       std::string(256, '\xf7') + "\r\nlast"},
      {"a line longer than three reads", std::string(3 * B + 17, '\xe1') + "\r\nafter\r\n"},
      {"Ctrl-Z inside a line, after 255 characters and after a CR",
       "ol\xe1\r\n" + a(300) + "\x1a" "hidden\r\n"},
      {"Ctrl-Z after a CR", "one\r\x1a\ntwo\r\n"},
      {"Ctrl-Z first", "\x1a" "one\r\n"},
      {"CR LF split by the read", a(B - 1) + "\r\n" + e + "\r\n"},
      {"CR ending a read, plain byte next", a(B - 1) + "\rx\r\n"},
      {"CR ending a read, Ctrl-Z next", a(B - 1) + "\r\x1a" "hidden"},
      {"texts across the read", a(B - 3) + std::string(10, '\xe7') + "\r\n"},
      {"CR on the last byte of a 64-byte block, LF on the next", a(63) + "\r\n" + a(126) + "\r\n" + e + "\r"},
  };
  const HighByteTexts texts = testTexts();
  for (const Case& c : cases) {
    writeDosFile("C:\\COPY.TXT", c.bytes);
    for (const char* lineEnd : {"\r\n", "<br>\r\n"}) {
      EXPECT_EQ(copied("C:\\COPY.TXT", texts, lineEnd), lineByLine("C:\\COPY.TXT", texts, lineEnd))
          << c.what << " with line end " << (lineEnd[0] == '<' ? "<br>" : "CR LF");
    }
  }
}

// Lines of every sort at random places against the edges: a fault at one edge shows here too.
TEST(TextFileBuffer, CopyTextLinesOnAMixOfLines) {
  std::mt19937 random(7);
  const std::string pieces[] = {"\r\n", "\r", "\n", "\xe1", "\xe9\xe3", "\xbf", "\xff", "x", "plain text "};
  std::string bytes;
  while (bytes.size() < static_cast<size_t>(3 * B)) {
    int n = static_cast<int>(random() % 60);
    if (random() % 50 == 0) n += 250;
    for (int i = 0; i < n; ++i) bytes += pieces[random() % 9];
    bytes += random() % 4 == 0 ? "\r" : "\r\n";
  }
  writeDosFile("C:\\MIX.TXT", bytes);
  const HighByteTexts texts = testTexts();
  EXPECT_EQ(copied("C:\\MIX.TXT", texts, "<br>\r\n"), lineByLine("C:\\MIX.TXT", texts, "<br>\r\n"));
}

std::string streamWritten;
int streamLines = 0;
void fakeWrite(const char* bytes, int count) { streamWritten.append(bytes, static_cast<size_t>(count)); }
ShortText fakeReadLine() { return shortText(++streamLines == 1 ? "ol\xe1" : "x"); }

TEST(TextFileBuffer, CopyTextLinesOnTheStandardStreams) {
  bindStandardStreams(StandardStreams{fakeReadLine, fakeWrite});
  static TextFile out;
  static TextFile in;
  ASSERT_TRUE(createText(out, shortText("")));
  writeDosFile("C:\\TWO.TXT", "ol\xe1\r\n" + std::string(300, '\xe1') + "\r\n");
  ASSERT_TRUE(openTextForReading(in, shortText("C:\\TWO.TXT")));
  const HighByteTexts texts = testTexts();
  copyTextLines(in, out, texts, "\r\n");
  closeText(in);
  closeText(out);
  EXPECT_EQ(streamWritten, lineByLine("C:\\TWO.TXT", texts, "\r\n"));
}

}  // namespace
