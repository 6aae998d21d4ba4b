// Reading lines with echo, and the standard streams on the console.
#include <cstring>

#include "common/files.h"
#include "tests/console/consoletest.h"

namespace {

using LineTest = ConsoleTest;

// Runs the script through readConsoleLine and gives back the bytes it counted, line end included;
// the text is built from the count, so no closing zero is needed. The capacity must not exceed the
// 300 bytes of the buffer, and the script must contain Enter, or the read goes on waiting.
std::string readLineBytes(uint16_t capacity, const std::string& script) {
  loadScript(script);
  char buffer[300];
  // The filler marks the bytes the read left alone, so a script that types '#' could hide a stray
  // write.
  std::memset(buffer, '#', sizeof buffer);
  uint16_t count = readConsoleLine(buffer, capacity);
  // Nothing may be stored past the capacity.
  for (size_t i = capacity; i < sizeof buffer; ++i) {
    if (buffer[i] != '#') ADD_FAILURE() << "byte " << i << " written past capacity " << capacity;
  }
  return std::string(buffer, count);
}

// 126 characters plus CR and LF use up the capacity of 128; the last four letters are neither
// stored nor echoed. The echo puts 80 on row 1 and 46 on row 2, and Enter moves on to row 3.
TEST_F(LineTest, AFullLineKeeps126CharactersAndTheirEcho) {
  std::string letters;
  for (int i = 0; i < 130; ++i) letters += static_cast<char>('a' + i % 26);
  EXPECT_EQ(readLineBytes(128, "type " + letters + "\nkey Enter"), letters.substr(0, 126) + "\r\n");
  EXPECT_EQ(cellRow(1), letters.substr(0, 80));
  EXPECT_EQ(cellRow(2), letters.substr(80, 46));
  EXPECT_EQ(cursorColumn(), 1);
  EXPECT_EQ(cursorRow(), 3);
  expectScreenShowsCells();
}

// CR LF takes two bytes of the capacity, so 3 leaves room for one letter. An extended key comes as
// two bytes: Up is 0, 72, of which the 0 is dropped and 72 is the letter H.
TEST_F(LineTest, EditingKeysAndControlBytes) {
  struct Case {
    const char* name;
    uint16_t capacity;
    const char* script;
    const char* stored;
    const char* shown;  // row 1 after the prompt "> "
  } cases[] = {
      {"Up and F1 arrive as H and ;", 128, "key Up\nkey F1\ntype ab\nkey Enter", "H;ab\r\n", "> H;ab"},
      {"Escape, Tab, Ctrl+Enter are ignored", 128, "type a\nkey Esc\nkey Tab\nkey Ctrl+Enter\ntype b\nkey Enter",
       "ab\r\n", "> ab"},
      {"backspace on an empty line leaves the prompt", 128,
       "key Backspace\ntype x\nkey Backspace\nkey Backspace\ntype y\nkey Enter", "y\r\n", "> y"},
      {"backspace takes back a stored character", 128, "type abc\nkey Backspace\ntype d\nkey Enter", "abd\r\n",
       "> abd"},
      {"an empty line is its line end", 128, "key Enter", "\r\n", ">"},
      {"Latin-1 letters are stored", 128, "type ol\xc3\xa1\nkey Enter", "ol\xe1\r\n", "> ol\xe1"},
      {"capacity 3 holds one character", 3, "type abc\nkey Enter", "a\r\n", "> a"},
      {"capacity 2 holds only the line end", 2, "type abc\nkey Enter", "\r\n", ">"},
      {"capacity 1 holds only CR", 1, "type abc\nkey Enter", "\r", ">"},
      {"capacity 0 holds nothing", 0, "type abc\nkey Enter", "", ">"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    clearConsole();
    writeBytes("> ");
    EXPECT_EQ(readLineBytes(c.capacity, c.script), c.stored);
    // cellRow cuts the blank after the prompt, hence ">" where nothing was echoed.
    EXPECT_EQ(cellRow(1), c.shown);
    EXPECT_EQ(cursorColumn(), 1);
    EXPECT_EQ(cursorRow(), 2);
  }
}

TEST_F(LineTest, StandardStreamsAreTheConsole) {
  writeLine("Programa Gerador");
  writeText(shortText("Qual o nome : "));
  EXPECT_EQ(cellRow(1), "Programa Gerador");
  EXPECT_EQ(cellRow(2), "Qual o nome :");
  // The prompt's 14 characters end in a blank that cellRow cuts; the cursor in column 15 shows it
  // was written.
  EXPECT_EQ(cursorColumn(), 15);

  // A write statement longer than the stream's buffer arrives whole and in order.
  moveCursor(1, 3);
  std::string longText(200, 'x');
  longText[127] = 'Y';
  longText[128] = 'Z';
  writeLine(longText.c_str());
  EXPECT_EQ(cellRow(3), longText.substr(0, 80));
  EXPECT_EQ(cellRow(5), longText.substr(160));
  EXPECT_EQ(cursorRow(), 6);

  loadScript("type " + std::string(130, 'n') + "\nkey Enter");
  ShortText typed = readLine();
  EXPECT_EQ(std::string(typed.chars, typed.length), std::string(126, 'n'));

  // The file layer's empty name reaches the same stream.
  static TextFile out;
  static TextFile in;
  ASSERT_TRUE(createText(out, shortText("")));
  writeLineTo(out, shortText("Fim do programa."));
  closeText(out);
  // The 130 typed letters echoed only 126, on rows 6 and 7, and their Enter left the cursor on row
  // 8.
  EXPECT_EQ(cellRow(8), "Fim do programa.");
  ASSERT_TRUE(openTextForReading(in, shortText("")));
  loadScript("type nome.txt\nkey Enter");
  EXPECT_TRUE(textEquals(readTextLine(in), "nome.txt"));
  closeText(in);
  expectScreenShowsCells();
}

}  // namespace
