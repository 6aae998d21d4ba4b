#include "hosts/window/windowtext.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

std::string toUtf8(const std::string& latin1, int size = 256, bool desktopLineEnds = true) {
  char out[1024];
  int n = latin1ToUtf8Text(latin1.c_str(), out, size, desktopLineEnds);
  EXPECT_EQ(n, static_cast<int>(std::strlen(out)));
  return out;
}

std::string toLatin1(const std::string& utf8, int size = 256, bool programLineEnds = true) {
  char out[1024];
  int n = utf8ToLatin1Text(utf8.c_str(), out, size, programLineEnds);
  EXPECT_EQ(n, static_cast<int>(std::strlen(out)));
  return out;
}

TEST(WindowText, Latin1BecomesUtf8) {
  struct Case {
    std::string latin1, utf8;
  } cases[] = {
      {"Ol\xe1, m\xe3"
       "e e a\xe7\xfa"
       "car",
       "Olá, mãe e açúcar"},
      {"\x80 \x85 \x93x\x94 \x9c", "€ … “x” œ"},  // the 1252 letters beyond Latin-1
      {"\x81\x8d\x8f\x90\x9d", "?????"},          // bytes 1252 leaves undefined
      {"a\x01"
       "b\x1b"
       "c\td",
       "a?b?c\td"},                                   // controls cannot reach the desktop
      {"um\r\ndois\rtr\xeas\n", "um\ndois\ntrês\n"},  // the program's line ends, the desktop's
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(toUtf8(c.latin1), c.utf8) << c.utf8;
  EXPECT_EQ(toUtf8("a\r\nb", 256, false), "a\r\nb");
}

TEST(WindowText, Utf8BecomesLatin1) {
  struct Case {
    std::string utf8, latin1;
  } cases[] = {
      {"Olá, mãe e açúcar",
       "Ol\xe1, m\xe3"
       "e e a\xe7\xfa"
       "car"},
      {"€ “x” — Ÿ", "\x80 \x93x\x94 \x97 \x9f"},
      {"日本 ☺ 😀", "?? ? ?"},  // no 1252 form: one '?' per character
      {"e\xcc\x81 c\xcc\xa7"
       "a\xcc\x83o A\xcc\x80",
       "\xe9 \xe7\xe3o \xc0"},           // decomposed accents composed
      {"x\xcc\x81 \xcc\x83", "x "},      // a mark that fits no letter is dropped
      {"caf\xe9 \xc3", "caf\xe9 \xc3"},  // not UTF-8: taken as Latin-1 bytes
      {"\xed\xa0\x80"
       "a",
       "\xed\xa0\x80"
       "a"},                                                 // a surrogate is no character either
      {"um\ndois\r\ntr\xc3\xaas", "um\r\ndois\r\ntr\xeas"},  // the desktop's line ends, the program's
  };
  for (const Case& c : cases) EXPECT_EQ(toLatin1(c.utf8), c.latin1) << c.utf8;
  EXPECT_EQ(toLatin1("a\nb", 256, false), "a\nb");
  // From the clipboard, what cannot be had is the control character SUB, which the editor leaves out
  // of a paste with a beep, rather than a '?' taken for part of the name.
  char pasted[64];
  utf8ToLatin1Text(
      "a\xe2\x98\xba"
      "b\xc5\x91",
      pasted, sizeof pasted, true, substituteCharacter);
  EXPECT_EQ(std::string(pasted),
            "a\x1a"
            "b\x1a");
}

// The result fits the buffer, NUL included, and never holds half a character or half a line end.
TEST(WindowText, StopsAtTheBufferWithWholeCharacters) {
  EXPECT_EQ(toUtf8("ab\xe1", 4), "ab");  // á needs two bytes, one is left
  EXPECT_EQ(toUtf8("ab\xe1", 5), "abá");
  EXPECT_EQ(toUtf8("\x80", 3), "");  // € needs three
  EXPECT_EQ(toUtf8("abc", 1), "");
  EXPECT_EQ(toLatin1("abcd", 3), "ab");
  EXPECT_EQ(toLatin1("ab\ncd", 4), "ab");  // no CR without its LF
  EXPECT_EQ(toLatin1("ab\ncd", 5), "ab\r\n");
  char untouched[2] = {'x', 'y'};
  EXPECT_EQ(utf8ToLatin1Text("abc", untouched, 0, true), 0);
  EXPECT_EQ(latin1ToUtf8Text("abc", untouched, 0, true), 0);
  EXPECT_EQ(untouched[0], 'x');
}

// Every byte the program can hold goes to the desktop and comes back as it was, line ends aside.
TEST(WindowText, EveryDefinedByteMakesTheRoundTrip) {
  for (int b = 0x20; b <= 0xff; ++b) {
    if (b == 0x81 || b == 0x8d || b == 0x8f || b == 0x90 || b == 0x9d || b == 0x7f) continue;
    std::string one(1, static_cast<char>(b));
    EXPECT_EQ(toLatin1(toUtf8(one)), one) << b;
  }
}

}  // namespace
