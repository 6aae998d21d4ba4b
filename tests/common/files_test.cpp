// The file conventions: names as the file layer takes them, the text-line rules, written line ends,
// and the empty name as the standard streams.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/files.h"
#include "tests/support/support.h"

namespace {

TEST(FilesTest, NamesOfUpTo255CharactersAreKeptWholeAndConvertedToTheDosSet) {
  // c-cedilla is 0xE7 in the Windows set and 0x87 in code page 850.
  std::string name = "C:\\\xe7" + std::string(300, 'a');
  char out[fileNameLimit + 1];
  fileLayerName(shortText(name.c_str()), out);
  EXPECT_EQ(std::string(out).size(), 255u);  // all a ShortText holds
  EXPECT_EQ(static_cast<uint8_t>(out[3]), 0x87);
  EXPECT_EQ(out[4], 'a');

  // A path of today, 254 characters: a folder and a long name in it, written and found whole.
  const std::string folder(100, 'p'), file(150, 'n');
  ASSERT_TRUE(writeDriveCFile(folder + "/other", ""));
  std::string longName = "C:\\" + folder + "\\" + file;
  static TextFile text;
  ASSERT_TRUE(createText(text, shortText(longName.c_str())));
  writeLineTo(text, shortText("x"));
  closeText(text);
  EXPECT_EQ(readHostFile(testDriveCPath(folder + "/" + file)), "x\r\n");
  EXPECT_EQ(readDosFile(longName.c_str()), "x\r\n");
}

TEST(FilesTest, TextLinesEndAtCarriageReturnAndControlZEndsTheFile) {
  const std::string long300(300, 'x');
  writeDosFile("C:\\LINES.TXT", "ab\r\ncd\re\nf\r\n" + long300 +
                                    "\r\nnext\r\n\r\nlast\x1a"
                                    "after\r\n");
  std::vector<std::string> expected = {"ab", "cd", "e\nf", std::string(255, 'x'), "next", "", "last"};
  EXPECT_EQ(readDosTextLines("C:\\LINES.TXT"), expected);

  // A last line without a line end is a line like the others; an empty file has no line at all.
  writeDosFile("C:\\TAIL.TXT", "one\r\ntwo");
  EXPECT_EQ(readDosTextLines("C:\\TAIL.TXT"), (std::vector<std::string>{"one", "two"}));
  writeDosFile("C:\\EMPTY.TXT", "");
  EXPECT_EQ(readDosTextLines("C:\\EMPTY.TXT"), std::vector<std::string>{});
  writeDosFile("C:\\CTRLZ.TXT",
               "\x1a"
               "hidden\r\n");
  EXPECT_EQ(readDosTextLines("C:\\CTRLZ.TXT"), std::vector<std::string>{});
}

TEST(FilesTest, WrittenLinesEndInCarriageReturnAndLineFeed) {
  static TextFile file;
  ASSERT_TRUE(createText(file, shortText("C:\\OUT.HTM")));
  writeLineTo(file, shortText(""));
  writeLineTo(file, shortText("ol&aacute;<br>"));
  writeTextTo(file, shortText("m\xe3"
                              "e"));
  // More than one buffer's worth must arrive whole.
  std::string big(5000, 'b');
  for (size_t i = 0; i < big.size(); i += 250) writeTextTo(file, shortText(big.c_str() + i, 250));
  closeText(file);
  EXPECT_EQ(readDosFile("C:\\OUT.HTM"),
            "\r\nol&aacute;<br>\r\nm\xe3"
            "e" +
                big);

  // Creating an existing file empties it.
  ASSERT_TRUE(createText(file, shortText("C:\\OUT.HTM")));
  closeText(file);
  EXPECT_EQ(readDosFile("C:\\OUT.HTM"), "");

  static TextFile missing;
  EXPECT_FALSE(openTextForReading(missing, shortText("C:\\NO\\SUCH.TXT")));
}

std::string streamWritten;
int streamLinesRead = 0;
void fakeWrite(const char* bytes, int count) { streamWritten.append(bytes, static_cast<size_t>(count)); }
ShortText fakeReadLine() {
  ++streamLinesRead;
  return shortText("typed");
}

TEST(FilesTest, TheEmptyNameIsTheStandardStreams) {
  static TextFile out;
  static TextFile in;
  bindStandardStreams(StandardStreams{nullptr, nullptr});
  EXPECT_FALSE(createText(out, shortText("")));
  EXPECT_FALSE(openTextForReading(in, shortText("")));

  bindStandardStreams(StandardStreams{fakeReadLine, fakeWrite});
  ASSERT_TRUE(createText(out, shortText("")));
  writeTextTo(out, shortText("Fim "));
  writeLineTo(out, shortText("do programa."));
  closeText(out);
  EXPECT_EQ(streamWritten, "Fim do programa.\r\n");

  ASSERT_TRUE(openTextForReading(in, shortText("")));
  EXPECT_FALSE(textAtEnd(in));
  EXPECT_TRUE(textEquals(readTextLine(in), "typed"));
  EXPECT_EQ(streamLinesRead, 1);
  closeText(in);
  EXPECT_EQ(openFileForReading(shortText("")), HFILE_ERROR);
}

}  // namespace
