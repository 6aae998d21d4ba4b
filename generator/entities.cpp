#include "generator/entities.h"

#include <bit>
#include <cstring>

// Byte 168 (the diaeresis sign) gets the reference of the inverted question mark, and the two
// u-diaeresis letters numeric references: that is what pages made by the suite have always held.
const EntityReplacement entityTable[entityTableRows] = {
    {168, "&#191;"},   {192, "&Agrave;"}, {193, "&Aacute;"}, {194, "&Acirc;"},  {195, "&Atilde;"}, {199, "&Ccedil;"},
    {201, "&Eacute;"}, {202, "&Ecirc;"},  {205, "&Iacute;"}, {209, "&Ntilde;"}, {211, "&Oacute;"}, {212, "&Ocirc;"},
    {213, "&Otilde;"}, {218, "&Uacute;"}, {220, "&#220;"},   {224, "&agrave;"}, {225, "&aacute;"}, {226, "&acirc;"},
    {227, "&atilde;"}, {231, "&ccedil;"}, {233, "&eacute;"}, {234, "&ecirc;"},  {237, "&iacute;"}, {241, "&ntilde;"},
    {243, "&oacute;"}, {244, "&ocirc;"},  {245, "&otilde;"}, {250, "&uacute;"}, {252, "&#252;"},
};

// A byte-indexed view of the table, built once: the conversion runs over every line of the input.
struct EntityLookup {
  const char* text[256];
  uint8_t length[256];
};

static EntityLookup buildLookup() {
  EntityLookup lookup{};
  for (const EntityReplacement& row : entityTable) {
    lookup.text[row.byte] = row.replacement;
    lookup.length[row.byte] = static_cast<uint8_t>(std::strlen(row.replacement));
  }
  return lookup;
}

static const EntityLookup entityLookup = buildLookup();

static HighByteTexts buildEntityTexts() {
  HighByteTexts texts{};
  for (int b = 128; b < 256; ++b) {
    texts.text[b - 128][0] = static_cast<char>(b);
    texts.length[b - 128] = 1;
  }
  for (const EntityReplacement& row : entityTable) {
    if (row.byte < 128) continue;  // not expressible there; the table holds none
    size_t n = std::strlen(row.replacement);
    std::memcpy(texts.text[row.byte - 128], row.replacement, n);
    texts.length[row.byte - 128] = static_cast<uint8_t>(n);
  }
  return texts;
}

const HighByteTexts& entityTexts() {
  static const HighByteTexts texts = buildEntityTexts();
  return texts;
}

static constexpr uint64_t highBits = 0x8080808080808080ull;

ShortText accentsToEntities(const ShortText& line) {
  ShortText result;
  const uint8_t* in = reinterpret_cast<const uint8_t*>(line.chars);
  const int count = line.length;
  int length = 0;
  int i = 0;
  while (i < count && length < shortTextCapacity) {
    // Plain bytes are copied a run at a time; most of a Portuguese line is plain.
    int runStart = i;
    for (;;) {
      if (i + 8 > count) {
        while (i < count && entityLookup.length[in[i]] == 0) ++i;
        break;
      }
      uint64_t eight;
      std::memcpy(&eight, in + i, sizeof eight);
      uint64_t high = eight & highBits;  // every byte of the table is above 127
      if (high == 0) {
        i += 8;
        continue;
      }
      // Skip to the first byte above 127 in memory order.
      int skip = std::endian::native == std::endian::little ? std::countr_zero(high) : std::countl_zero(high);
      i += skip >> 3;
      if (entityLookup.length[in[i]] != 0) break;
      ++i;
    }
    int run = i - runStart;
    if (run > shortTextCapacity - length) run = shortTextCapacity - length;
    std::memcpy(result.chars + length, line.chars + runStart, static_cast<size_t>(run));
    length += run;
    if (i == count || length == shortTextCapacity) break;
    int n = entityLookup.length[in[i]];
    if (n > shortTextCapacity - length) n = shortTextCapacity - length;
    std::memcpy(result.chars + length, entityLookup.text[in[i]], static_cast<size_t>(n));
    length += n;
    ++i;
  }
  result.length = static_cast<uint8_t>(length);
  result.chars[length] = 0;
  return result;
}
