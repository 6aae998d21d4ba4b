/*
 * Checks accentsToEntities first on each of the 256 byte values alone, against the conversion
 * model, then on whole lines with fixed results. The lines add what single bytes can't show: text
 * around a reference is kept, and output stops at 255 characters even inside a reference. Both
 * tests convert through bytes and str.
 */
#include "generator/entities.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/conversionmodel.h"

namespace {

// Passes the size along, so a zero byte counts as text; the loop over single bytes starts with
// one.
ShortText bytes(const std::string& s) { return shortText(s.data(), s.size()); }
std::string str(const ShortText& t) { return std::string(t.chars, t.length); }

// The expected references are the conversion model's, written out apart from the program's table, so
// a slip in either shows.
TEST(AccentsToEntities, EveryByteAloneGivesItsReferenceOrItself) {
  for (int b = 0; b < 256; ++b) {
    std::string in(1, static_cast<char>(b));
    const char* reference = conversionmodel::referenceOfByte(static_cast<uint8_t>(b));
    std::string want = reference != nullptr ? reference : in;
    EXPECT_EQ(str(accentsToEntities(bytes(in))), want) << "byte " << b;
  }
}

struct LineCase {
  const char* what;
  std::string in;
  std::string out;
};

TEST(AccentsToEntities, Lines) {
  const std::string a255(255, 'x');
  const std::string aacute = "&aacute;";
  std::string aacute31;
  // 31 references of 8 characters take 248 of the 255, leaving 7 for the cut "&aacute".
  for (int i = 0; i < 31; ++i) aacute31 += aacute;
  const LineCase cases[] = {
      {"empty", "", ""},
      {"words", "A\xe7\xe3o \xe9 \xfatil", "A&ccedil;&atilde;o &eacute; &uacute;til"},
      {"html characters are not escaped", "a<b & c>d \"q\"", "a<b & c>d \"q\""},
      {"controls and other high bytes pass", "\t\n\xe8\xf6\xbf\xdd\x80", "\t\n\xe8\xf6\xbf\xdd\x80"},
      {"255 plain characters unchanged", a255, a255},
      {"a reference cut at the limit", std::string(254, 'x') + "\xe9", std::string(254, 'x') + "&"},
      {"255 a-acute: 31 whole references and one without its semicolon", std::string(255, '\xe1'),
       aacute31 + "&aacute"},
  };
  for (const LineCase& c : cases) {
    ShortText result = accentsToEntities(bytes(c.in));
    EXPECT_EQ(str(result), c.out) << c.what;
    // The zero behind the text is needed at full length too, where this reads chars[255].
    EXPECT_EQ(result.chars[result.length], 0) << c.what;
  }
}

}  // namespace
