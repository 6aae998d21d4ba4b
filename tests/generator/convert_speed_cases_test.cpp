// convertText, which converts whole buffers at a time: whole lines with the generator's own table, lines
// ended by CR LF, CR or LF, and on texts whose lines fit in 255 characters the very bytes of the
// line-by-line conversion with accentsToEntities.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/files.h"
#include "generator/dialogue.h"
#include "generator/entities.h"
#include "tests/support/support.h"

namespace {

// The cases below place accented letters relative to this size, so they follow the buffer edges
// when it changes.
constexpr int B = textFileBufferBytes;

std::string times(int n, const std::string& piece) {
  std::string all;
  for (int i = 0; i < n; ++i) all += piece;
  return all;
}

// Converts a file with convertText and reads the result back. The two file variables are static
// and reused by the next call, so both are closed here; the output must be closed before it is
// read, or bytes still in its buffer could be absent.
std::string converted(const char* name, bool lineBreaks) {
  static TextFile in;
  static TextFile out;
  if (!openTextForReading(in, shortText(name)) || !createText(out, shortText("C:\\SAIDA.HTM"))) {
    return "<no file>";
  }
  convertText(in, out, lineBreaks);
  closeText(in);
  closeText(out);
  return readDosFile("C:\\SAIDA.HTM");
}

// The reference result: one ShortText per line, so it serves only for lines whose converted form
// fits in 255 characters. A last line without an end gets one here too.
std::string lineByLine(const char* name, bool lineBreaks) {
  static TextFile in;
  if (!openTextForReading(in, shortText(name))) return "<no file>";
  std::string out;
  while (!textAtEnd(in)) {
    ShortText html = accentsToEntities(readTextLine(in));
    out.append(html.chars, html.length);
    out += lineBreaks ? "<br>\r\n" : "\r\n";
  }
  closeText(in);
  return out;
}

TEST(ConvertText, EveryLineWhole) {
  // "Ação é útil " and what it becomes: 12 bytes, 4 references.
  const std::string words = "A\xe7\xe3o \xe9 \xfatil ";
  const std::string html = "A&ccedil;&atilde;o &eacute; &uacute;til ";
  const std::string a300(300, 'a');
  struct Case {
    const char* what;
    std::string in;
    bool lineBreaks;
    std::string out;
  };
  // B - 3 letters put the eight characters of the a-tilde reference across the edge, three before
  // it and five after. B - 1 letters make the c-cedilla the last byte of one read and the a-tilde
  // the first of the next. B / 12 + 100 copies of the 12-byte words exceed B whatever the
  // remainder. The 200-character line grows to 662.
  const Case cases[] = {
      {"a line of 300 characters, the next line after it", a300 + "\r\nfim\r\n", false, a300 + "\r\nfim\r\n"},
      {"255 letters and an e-acute: the reference whole", std::string(255, 'x') + "\xe9\r\n", true,
       std::string(255, 'x') + "&eacute;<br>\r\n"},
      {"a line of 200 characters, 66 of them accented",
       times(16, words) + "ol\xe1 m\xe3"
                          "e!\r\n",
       false, times(16, html) + "ol&aacute; m&atilde;e!\r\n"},
      {"a line longer than the read buffer", times(B / 12 + 100, words) + "\r\nfim", true,
       times(B / 12 + 100, html) + "<br>\r\nfim<br>\r\n"},
      {"a reference across the output buffer's edge", std::string(B - 3, 'a') + "\xe3o\r\n", false,
       std::string(B - 3, 'a') + "&atilde;o\r\n"},
      {"an accented letter last of a read", std::string(B - 1, 'a') + "\xe7\xe3o\r\n", false,
       std::string(B - 1, 'a') + "&ccedil;&atilde;o\r\n"},
      {"Ctrl-Z inside a long line ends the text",
       times(100, words) + "\x1a"
                           "depois\r\n",
       false, times(100, html) + "\r\n"},
      {"LF ends", "um\ndois\ntr\xeas\n", true, "um<br>\r\ndois<br>\r\ntr&ecirc;s<br>\r\n"},
      {"CR LF and LF mixed, empty lines of both", "a\r\nb\nc\r\n\n\r\nd", false, "a\r\nb\r\nc\r\n\r\n\r\nd\r\n"},
      {"a CR alone ends a line, as always", "a\rb\r\r", true, "a<br>\r\nb<br>\r\n<br>\r\n"},
  };
  for (const Case& c : cases) {
    writeDosFile("C:\\TEXTO.TXT", c.in);
    EXPECT_EQ(converted("C:\\TEXTO.TXT", c.lineBreaks), c.out) << c.what;
  }
}

TEST(ConvertText, TextsThatFitAreConvertedAsBefore) {
  std::string everyByte;  // but the line ends and Ctrl-Z, in lines that fit
  for (int b = 0; b < 256; ++b) {
    // Left in, 10 and 13 would split the lines and 26 would end the text early.
    if (b != 10 && b != 13 && b != 26) everyByte += static_cast<char>(b);
  }
  const std::string aacute(300, '\xe1');
  // Some lines sit at the limit once converted: 247 letters and one eight-character reference make
  // exactly 255, and 31 a-acutes make 248. The last fixture puts B - 3 bytes, mostly in lines of
  // 100 with their ends, before four a-tildes, so three fall in one read and the fourth in the
  // next.
  const std::string fixtures[] = {
      everyByte.substr(0, 128) + "\r\n" + everyByte.substr(128, 48) + "\r\n" + everyByte.substr(176, 40) + "\r\n" +
          everyByte.substr(216) + "\r\n",
      std::string(247, 'x') + "\xe9\r\n" + aacute.substr(0, 31) + "\r" + std::string(255, 'y') + "\r\n" +
          aacute.substr(0, 31) + "x",
      "ol\xe1\r\nm\xe3"
      "e\r\n\r\n \r\nA\xe7\xe3o \xe9 \xfatil\r\x1a"
      "after\r\n",
      // four a-tilde across the edge of the read
      times((B - 3) / 100, std::string(98, 'b') + "\r\n") + std::string((B - 3) % 100, 'b') +
          "\xe3\xe3\xe3\xe3\r\n\xc7\r",
  };
  for (const std::string& bytes : fixtures) {
    writeDosFile("C:\\TEXTO.TXT", bytes);
    for (bool lineBreaks : {false, true}) {
      EXPECT_EQ(converted("C:\\TEXTO.TXT", lineBreaks), lineByLine("C:\\TEXTO.TXT", lineBreaks))
          << bytes.substr(0, 40) << (lineBreaks ? " with <br>" : "");
    }
  }
}

}  // namespace
