// What a finished conversion must hold, worked out here from the rules as a user reads them and apart
// from the program's own code (which reads whole buffers, decides on UTF-8 while it reads and keeps no
// line), so that the two can be set against each other on any text: the soak of random sessions, the
// fuzz target of the text reader, the text buffer's and the entities' tests use it. Plain and slow on purpose:
// character by character.
//
// The rules: the text ends at its first Ctrl-Z. It is read as UTF-8 when, up to there, it is
// well-formed UTF-8 (no overlong form, no surrogate, nothing above U+10FFFF, no character cut at the
// end) holding at least one byte above 127; a byte-order mark first is then dropped. Any other text
// is read byte for byte as Windows Latin-1. A line ends at CR LF, at a CR alone or at an LF alone; a
// last line without its end is a line too. Each character of a line up to U+00FF is its byte: one of
// the 29 accented letters (or byte 168) becomes its HTML reference, any other byte stays as it is;
// a character above U+00FF becomes its decimal reference. Each line is followed by the line end
// asked for ("<br>\r\n" or "\r\n"), and the page starts with one empty line.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace conversionmodel {

// The reference of one of the 29 bytes that get one, or nullptr.
inline const char* referenceOfByte(uint8_t b) {
  struct Row {
    uint8_t byte;
    const char* text;
  };
  static const Row rows[] = {
      {168, "&#191;"},   {192, "&Agrave;"}, {193, "&Aacute;"}, {194, "&Acirc;"},  {195, "&Atilde;"}, {199, "&Ccedil;"},
      {201, "&Eacute;"}, {202, "&Ecirc;"},  {205, "&Iacute;"}, {209, "&Ntilde;"}, {211, "&Oacute;"}, {212, "&Ocirc;"},
      {213, "&Otilde;"}, {218, "&Uacute;"}, {220, "&#220;"},   {224, "&agrave;"}, {225, "&aacute;"}, {226, "&acirc;"},
      {227, "&atilde;"}, {231, "&ccedil;"}, {233, "&eacute;"}, {234, "&ecirc;"},  {237, "&iacute;"}, {241, "&ntilde;"},
      {243, "&oacute;"}, {244, "&ocirc;"},  {245, "&otilde;"}, {250, "&uacute;"}, {252, "&#252;"},
  };
  for (const Row& r : rows) {
    if (r.byte == b) return r.text;
  }
  return nullptr;
}

// The code points of text when the whole of it is well-formed UTF-8; false (out unspecified) when not.
inline bool decodeUtf8(const std::string& text, std::vector<uint32_t>& out) {
  out.clear();
  size_t i = 0;
  while (i < text.size()) {
    uint8_t b = static_cast<uint8_t>(text[i]);
    int length = b < 0x80                 ? 1
                 : b >= 0xC2 && b <= 0xDF ? 2
                 : b >= 0xE0 && b <= 0xEF ? 3
                 : b >= 0xF0 && b <= 0xF4 ? 4
                                          : 0;
    if (length == 0 || i + static_cast<size_t>(length) > text.size()) return false;
    uint32_t code = length == 1 ? b : b & (0xFFu >> (length + 1));
    for (int k = 1; k < length; ++k) {
      uint8_t c = static_cast<uint8_t>(text[i + static_cast<size_t>(k)]);
      if ((c & 0xC0) != 0x80) return false;
      code = code << 6 | (c & 0x3Fu);
    }
    const uint32_t smallest[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < smallest[length] || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) return false;
    out.push_back(code);
    i += static_cast<size_t>(length);
  }
  return true;
}

// The characters of a text file as the program reads them (Latin-1 bytes or UTF-8 code points).
inline std::vector<uint32_t> textCharacters(const std::string& file) {
  std::string text = file.substr(0, file.find('\x1a'));
  std::vector<uint32_t> characters;
  bool highByte = false;
  for (char c : text) highByte = highByte || static_cast<uint8_t>(c) >= 0x80;
  if (highByte && decodeUtf8(text, characters)) {
    if (!characters.empty() && characters[0] == 0xFEFF) characters.erase(characters.begin());
    return characters;
  }
  characters.clear();
  for (char c : text) characters.push_back(static_cast<uint8_t>(c));
  return characters;
}

// One character as it reaches the page.
inline std::string characterText(uint32_t code) {
  if (code > 0xFF) return "&#" + std::to_string(code) + ";";
  const char* reference = referenceOfByte(static_cast<uint8_t>(code));
  return reference != nullptr ? std::string(reference) : std::string(1, static_cast<char>(code));
}

// The lines of the text, converted, each followed by lineEnd.
inline std::string convertedLines(const std::string& file, const std::string& lineEnd) {
  std::vector<uint32_t> characters = textCharacters(file);
  std::string out;
  bool lineOpen = false;  // characters of a line without its end yet
  for (size_t i = 0; i < characters.size(); ++i) {
    uint32_t c = characters[i];
    if (c == 13 || c == 10) {
      out += lineEnd;
      lineOpen = false;
      if (c == 13 && i + 1 < characters.size() && characters[i + 1] == 10) ++i;
      continue;
    }
    out += characterText(c);
    lineOpen = true;
  }
  if (lineOpen) out += lineEnd;
  return out;
}

// The whole page the generator writes from the text.
inline std::string convertedPage(const std::string& file, bool lineBreaks) {
  return "\r\n" + convertedLines(file, lineBreaks ? "<br>\r\n" : "\r\n");
}

}  // namespace conversionmodel
