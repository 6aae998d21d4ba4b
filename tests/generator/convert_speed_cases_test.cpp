// convertText, which converts whole buffers at a time, against the line-by-line conversion with
// accentsToEntities that it stands for: same bytes for every byte value, cut lines and line ends.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/files.h"
#include "tests/support/support.h"
#include "generator/dialogue.h"
#include "generator/entities.h"

namespace {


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

TEST(ConvertText, IsAccentsToEntitiesLineByLine) {
  std::string everyByte;  // but CR and Ctrl-Z, which end lines and the file
  for (int b = 0; b < 256; ++b) {
    if (b != 13 && b != 26) everyByte += static_cast<char>(b);
  }
  const std::string aacute(300, '\xe1');
  const std::string fixtures[] = {
      everyByte + "\r\n" + everyByte.substr(128) + everyByte.substr(128) + "\r\n",
      std::string(254, 'x') + "\xe9\r\n" + aacute.substr(0, 254) + "\r" + aacute.substr(0, 255) + "\r\n" +
          aacute,
      "ol\xe1\r\nm\xe3" "e\r\n\r\nA\xe7\xe3o \xe9 \xfatil\nlone LF\x1a" "after\r\n",
      std::string(textFileBufferBytes - 3, 'a') + "\xe3\xe3\xe3\xe3\r\n\xc7\r",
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
