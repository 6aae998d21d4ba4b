// Text files at the edges of the read buffer and of copyTextLines' 64-byte blocks: lines, CR LF pairs,
// Ctrl-Z and long lines split by a read; copyTextLines against its rules written plainly, and against
// the line-by-line loop of readTextLine on the texts that loop does not cut.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "common/files.h"
#include "tests/support/conversionmodel.h"
#include "tests/support/support.h"

namespace {

constexpr int B = textFileBufferBytes;  // bytes per read

std::string a(int n) { return std::string(static_cast<size_t>(n), 'a'); }
std::string times(int n, const std::string& piece) {
  std::string all;
  for (int i = 0; i < n; ++i) all += piece;
  return all;
}
// n bytes of lines of 100 bytes, the last one left open: what follows lands at byte n of the file.
std::string shortLines(int n) {
  std::string lines;
  while (static_cast<int>(lines.size()) + 100 <= n) lines += a(98) + "\r\n";
  return lines + a(n - static_cast<int>(lines.size()));
}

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

// The loop copyTextLines keeps to on the texts it does not cut, on the file layer's own readTextLine
// (which cuts lines at 255 characters and takes a lone LF as a character).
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

// copyTextLines' rules, plainly: a line ends at CR, CR LF or a lone LF, Ctrl-Z ends the text, every
// byte becomes its whole text, a last line without its end is a line.
std::string byTheRules(const std::string& bytes, const HighByteTexts& texts, const std::string& lineEnd) {
  std::string out;
  bool lineOpen = false;
  for (size_t i = 0; i < bytes.size() && bytes[i] != 26; ++i) {
    uint8_t c = static_cast<uint8_t>(bytes[i]);
    if (c == 13 || c == 10) {
      out += lineEnd;
      lineOpen = false;
      if (c == 13 && i + 1 < bytes.size() && bytes[i + 1] == 10) ++i;
    } else {
      if (c < 128) {
        out += static_cast<char>(c);
      } else {
        out.append(texts.text[c - 128], texts.length[c - 128]);
      }
      lineOpen = true;
    }
  }
  return lineOpen ? out + lineEnd : out;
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
      {"Ctrl-Z first of a read",
       a(B) + "\x1a"
              "hidden\r\n",
       {a(255)}},
      {"Ctrl-Z right after a CR at the edge",
       "x\r\n" + a(B - 4) +
           "\r\x1a"
           "hidden",
       {"x", a(255)}},
      {"a line of 300 characters split by the read",
       a(B - 100) + "\r\n" + std::string(300, 'z') + "\r\nnext",
       {a(255), std::string(255, 'z'), "next"}},
  };
  for (const Case& c : cases) {
    writeDosFile("C:\\EDGE.TXT", c.bytes);
    EXPECT_EQ(readDosTextLines("C:\\EDGE.TXT"), c.lines) << c.what;
  }
}

TEST(TextFileBuffer, CopyTextLinesKeepsItsRules) {
  const std::string e = "\xe9";  // replaced by a text of 2 characters
  std::string highs;
  std::string highsByLines;
  for (int b = 128; b < 256; ++b) {
    highs += static_cast<char>(b);
    highsByLines += static_cast<char>(b) + std::string(b % 16 == 15 ? "\r\n" : "");
  }
  struct Case {
    const char* what;
    std::string bytes;
    bool asBefore;  // no line cut by readTextLine's loop, no lone LF: the bytes it wrote
  };
  const Case cases[] = {
      {"empty file", "", true},
      {"one line end", "\r\n", true},
      {"CR alone, LF alone", "\r\n\r\n\rx\ny\r\n\n", false},
      {"LF CR: two line ends", "a\n\rb\n\n", false},
      {"no line end at the end", "one\r\ntwo", true},
      {"every byte above 127", highs + "\r\n" + highs + "\r\n", false},
      {"every byte above 127, 16 to a line", highsByLines, true},
      {"texts up to 255 characters, then past them",
       a(254) +
           "\xff"
           "\r\n" +
           a(253) +
           "\xff"
           "b\r\n" +
           a(255) + e,
       false},
      {"254 to 256 bytes of texts",
       std::string(254, '\xe9') + "\r" + std::string(255, '\xef') + "\r\n" + std::string(256, '\xf7') + "\r\nlast",
       false},
      {"a line longer than three reads", std::string(3 * B + 17, '\xe1') + "\r\nafter\r\n", false},
      {"LF ends across the blocks", a(63) + "\n" + a(62) + "\r\n\n" + e + "\n", false},
      {"Ctrl-Z inside a line, after 255 characters and after a CR",
       "ol\xe1\r\n" + a(300) +
           "\x1a"
           "hidden\r\n",
       false},
      {"Ctrl-Z after a CR", "one\r\x1a\ntwo\r\n", true},
      {"Ctrl-Z first",
       "\x1a"
       "one\r\n",
       true},
      {"CR LF split by the read", shortLines(B - 1) + "\r\n" + e + "\r\n", true},
      {"CR ending a read, plain byte next", shortLines(B - 1) + "\rx\r\n", true},
      {"CR ending a read, Ctrl-Z next",
       shortLines(B - 1) + "\r\x1a"
                           "hidden",
       true},
      {"CR ending a read, LF alone next", a(B - 1) + "\r\n\nx", false},
      {"LF ending a read, LF first in the next", a(B - 1) + "\n\nx", false},
      {"texts across the read", shortLines(B - 3) + std::string(10, '\xe7') + "\r\n", true},
      {"CR on the last byte of a 64-byte block, LF on the next", a(63) + "\r\n" + a(126) + "\r\n" + e + "\r", true},
      {"texts across the output buffer", std::string(B / 2 - 1, '\xf7') + "\r\n", false},
  };
  const HighByteTexts texts = testTexts();
  for (const Case& c : cases) {
    writeDosFile("C:\\COPY.TXT", c.bytes);
    for (const char* lineEnd : {"\r\n", "<br>\r\n"}) {
      const char* with = lineEnd[0] == '<' ? " with <br>" : " with CR LF";
      std::string got = copied("C:\\COPY.TXT", texts, lineEnd);
      EXPECT_EQ(got, byTheRules(c.bytes, texts, lineEnd)) << c.what << with;
      if (c.asBefore) {
        EXPECT_EQ(got, lineByLine("C:\\COPY.TXT", texts, lineEnd)) << c.what << with;
      }
    }
  }
}

// Lines of every sort at random places against the edges: a fault at one edge shows here too. Without
// lone LFs and long lines the mix is also what readTextLine's loop wrote.
TEST(TextFileBuffer, CopyTextLinesOnAMixOfLines) {
  const std::string pieces[] = {"\r\n", "\r", "\n", "\xe1", "\xe9\xe3", "\xbf", "\xff", "x", "plain text "};
  const HighByteTexts texts = testTexts();
  for (bool asBefore : {false, true}) {
    std::mt19937 random(7);
    std::string bytes;
    while (bytes.size() < static_cast<size_t>(3 * B)) {
      int n = static_cast<int>(random() % (asBefore ? 20 : 60));
      if (!asBefore && random() % 50 == 0) n += 250 + static_cast<int>(random() % 5000);
      for (int i = 0; i < n; ++i) {
        const std::string& piece = pieces[random() % 9];
        if (!asBefore || piece != "\n") bytes += piece;
      }
      bytes += random() % 4 == 0 ? "\r" : "\r\n";
    }
    writeDosFile("C:\\MIX.TXT", bytes);
    std::string got = copied("C:\\MIX.TXT", texts, "<br>\r\n");
    EXPECT_EQ(got, byTheRules(bytes, texts, "<br>\r\n"));
    if (asBefore) {
      EXPECT_EQ(got, lineByLine("C:\\MIX.TXT", texts, "<br>\r\n"));
    }
  }
}

// The UTF-8 rule, plainly: a text is read as the conversion model reads it (a well-formed UTF-8 text
// up to its Ctrl-Z, holding a byte above 127, is characters, a byte-order mark first dropped; any
// other text is bytes); a character up to U+00FF is its Latin-1 byte's text, any other its decimal
// reference.
std::string byTheUtf8Rule(const std::string& bytes, const HighByteTexts& texts, const std::string& lineEnd) {
  const std::vector<uint32_t> codes = conversionmodel::textCharacters(bytes);
  std::string out;
  bool lineOpen = false;
  for (size_t i = 0; i < codes.size(); ++i) {
    uint32_t c = codes[i];
    if (c == 13 || c == 10) {
      out += lineEnd;
      lineOpen = false;
      if (c == 13 && i + 1 < codes.size() && codes[i + 1] == 10) ++i;
      continue;
    }
    if (c < 128) {
      out += static_cast<char>(c);
    } else if (c < 256) {
      out.append(texts.text[c - 128], texts.length[c - 128]);
    } else {
      out += "&#" + std::to_string(c) + ";";
    }
    lineOpen = true;
  }
  return lineOpen ? out + lineEnd : out;
}

// Which reading a text gets, and what comes of it, also where the telling character, a character cut
// by a read or the byte that spoils the UTF-8 lie beyond the first read.
TEST(TextFileBuffer, Utf8TextsAreReadAsCharacters) {
  std::string latin1Letters, utf8Letters;
  for (uint32_t c = 0xA0; c <= 0xFF; ++c) {
    latin1Letters += static_cast<char>(c);
    utf8Letters += utf8Of(c);
  }
  const std::string bom = "\xef\xbb\xbf";
  const std::string beyond = "“aspas” — \xf0\x9f\x98\x80 \xc5\x91 \xe4\xb8\xad \xef\xbb\xbf";  // U+201C ... U+FEFF
  struct Case {
    const char* what;
    std::string bytes;
    bool utf8;
  };
  const Case cases[] = {
      {"Latin-1's upper half in UTF-8", utf8Letters + "\r\n" + utf8Letters, true},
      {"characters beyond Latin-1, and U+FEFF past the start", "a" + beyond + "\nb", true},
      {"a byte-order mark is dropped", bom + "ol\xc3\xa1\r\n", true},
      {"a byte-order mark alone", bom, true},
      {"a byte-order mark before ASCII", bom + "abc", true},
      {"a byte-order mark before Latin-1", bom + "ol\xe1", false},
      {"Latin-1 that starts like UTF-8 (\xc3\xa9 is C3 A9)", "\xc3\xa9 e depois \xe7\xe3o\r\n", false},
      {"Latin-1 that looks like UTF-8 for more than a read", times(B / 2 + 10, "\xc3\xa9") + a(B) + "\xe7 ", false},
      {"ASCII alone", "abc\r\ndef", false},
      {"the first character of two bytes past the first read", a(B + 10) + "\xc3\xa1", true},
      {"a character cut by the read", a(B - 1) + "\xc3\xa1\r\n", true},
      {"an emoji cut by the read", shortLines(B - 2) + "\xf0\x9f\x98\x80" + "x", true},
      {"an emoji cut by the second read", a(2 * B - 3) + "\xf0\x9f\x98\x80", true},
      {"overlong form", "\xc3\xa1 \xc0\x80", false},
      {"surrogate", "\xc3\xa1 \xed\xa0\x80", false},
      {"beyond U+10FFFF", "\xc3\xa1 \xf4\x90\x80\x80", false},
      {"a lone continuation byte", "\xc3\xa1 \xa1", false},
      {"cut at the end of the file", "\xc3\xa1 \xe2\x82", false},
      {"Ctrl-Z ends the text, bytes after it do not count", "\xc3\xa1\r\n\x1a\xe7\xff", true},
      {"a character cut by Ctrl-Z", "\xc3\xa1 \xe2\x82\x1a", false},
      {"line ends", "um\ndois\r\ntr\xc3\xaas\rquatro\r\n\n", true},
      {"long lines of characters", std::string(3 * B, 'x') + utf8Letters + "\r\n" + std::string(B, '\xc3') + "\r\n",
       false},
  };
  const HighByteTexts texts = testTexts();
  for (const Case& c : cases) {
    writeDosFile("C:\\UTF8.TXT", c.bytes);
    std::string got = copied("C:\\UTF8.TXT", texts, "<br>\r\n");
    EXPECT_EQ(got, byTheUtf8Rule(c.bytes, texts, "<br>\r\n")) << c.what;
    // Read as characters exactly where the case says so: the rule above is not the only judge.
    EXPECT_EQ(got != byTheRules(c.bytes, texts, "<br>\r\n"), c.utf8) << c.what;
  }
  // The Latin-1 letters read from UTF-8 are what their Latin-1 bytes give.
  writeDosFile("C:\\UTF8.TXT", utf8Letters + "\r\n");
  EXPECT_EQ(copied("C:\\UTF8.TXT", texts, "\r\n"), byTheRules(latin1Letters + "\r\n", texts, "\r\n"));
}

// UTF-8 and its edges at random places: characters of every length, line ends, whole reads.
TEST(TextFileBuffer, Utf8OnAMixOfCharacters) {
  const uint32_t codes[] = {'a', ' ', 13, 10, 0xE1, 0xFF, 0x80, 0x2014, 0xFEFF, 0x1F600, 0x10FFFF, 0x7FF, 0x800};
  const HighByteTexts texts = testTexts();
  std::mt19937 random(11);
  std::string bytes;
  while (bytes.size() < static_cast<size_t>(3 * B)) bytes += utf8Of(codes[random() % 13]);
  writeDosFile("C:\\MIX8.TXT", bytes);
  EXPECT_EQ(copied("C:\\MIX8.TXT", texts, "\r\n"), byTheUtf8Rule(bytes, texts, "\r\n"));
  // One byte spoilt near the end: the whole text is bytes.
  bytes[bytes.size() - 2] = '\xff';
  writeDosFile("C:\\MIX8.TXT", bytes);
  EXPECT_EQ(copied("C:\\MIX8.TXT", texts, "\r\n"), byTheRules(bytes, texts, "\r\n"));
}

std::string streamWritten;
int streamLines = 0;
void fakeWrite(const char* bytes, int count) { streamWritten.append(bytes, static_cast<size_t>(count)); }
ShortText fakeReadLine() { return shortText(++streamLines == 1 ? "ol\xe1" : "x"); }

TEST(TextFileBuffer, CopyTextLinesOnTheStandardOutput) {
  bindStandardStreams(StandardStreams{fakeReadLine, fakeWrite});
  static TextFile out;
  static TextFile in;
  ASSERT_TRUE(createText(out, shortText("")));
  const std::string bytes = "ol\xe1\r\n" + std::string(300, '\xe1') + "\n" + std::string(B, '\xf7') + "\r\n";
  writeDosFile("C:\\TWO.TXT", bytes);
  ASSERT_TRUE(openTextForReading(in, shortText("C:\\TWO.TXT")));
  const HighByteTexts texts = testTexts();
  copyTextLines(in, out, texts, "\r\n");
  closeText(in);
  closeText(out);
  EXPECT_EQ(streamWritten, byTheRules(bytes, texts, "\r\n"));
}

}  // namespace
