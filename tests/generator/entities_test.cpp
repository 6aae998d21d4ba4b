#include "generator/entities.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

ShortText bytes(const std::string& s) { return shortText(s.data(), s.size()); }
std::string str(const ShortText& t) { return std::string(t.chars, t.length); }

// Written out again here, not taken from the program's table, so a slip in either shows.
const std::map<int, std::string> expectedReferences = {
    {168, "&#191;"},   {192, "&Agrave;"}, {193, "&Aacute;"}, {194, "&Acirc;"},  {195, "&Atilde;"}, {199, "&Ccedil;"},
    {201, "&Eacute;"}, {202, "&Ecirc;"},  {205, "&Iacute;"}, {209, "&Ntilde;"}, {211, "&Oacute;"}, {212, "&Ocirc;"},
    {213, "&Otilde;"}, {218, "&Uacute;"}, {220, "&#220;"},   {224, "&agrave;"}, {225, "&aacute;"}, {226, "&acirc;"},
    {227, "&atilde;"}, {231, "&ccedil;"}, {233, "&eacute;"}, {234, "&ecirc;"},  {237, "&iacute;"}, {241, "&ntilde;"},
    {243, "&oacute;"}, {244, "&ocirc;"},  {245, "&otilde;"}, {250, "&uacute;"}, {252, "&#252;"},
};

TEST(AccentsToEntities, EveryByteAloneGivesItsReferenceOrItself) {
  for (int b = 0; b < 256; ++b) {
    std::string in(1, static_cast<char>(b));
    auto found = expectedReferences.find(b);
    std::string want = found != expectedReferences.end() ? found->second : in;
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
    EXPECT_EQ(result.chars[result.length], 0) << c.what;
  }
}

}  // namespace
