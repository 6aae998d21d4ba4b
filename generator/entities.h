// The generator's one transformation of text: accented Latin-1 letters to HTML character references.
#pragma once
#include <cstdint>

#include "common/files.h"
#include "common/shorttext.h"

struct EntityReplacement {
  uint8_t byte;             // Windows Latin-1 code
  const char* replacement;  // the reference written in its place
};

constexpr int entityTableRows = 29;
extern const EntityReplacement entityTable[entityTableRows];

// One line turned into HTML: each byte of the table becomes its reference, every other byte is copied.
// The result is the first 255 characters of the whole expansion (a reference at the limit is cut inside).
// Files are not converted through it but with entityTexts, which cuts no line (convertText).
ShortText accentsToEntities(const ShortText& line);

// The table as copyTextLines (common/files.h) takes it, for converting whole files: the same
// replacements as accentsToEntities, every byte of the table being above 127.
const HighByteTexts& entityTexts();
