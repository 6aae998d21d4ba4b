// Text from the outside world (UTF-8: a terminal, a file of words) into the program's Windows Latin-1
// (code page 1252) for the tools. Each byte that is not part of a well-formed character, and each
// character 1252 lacks, becomes SUB (26), which the translator spells as an unmapped character.
#pragma once
#include <cstddef>

#include "common/shorttext.h"

// Into out, at most room bytes; the number of bytes written.
size_t latin1FromUtf8Into(const char* utf8, size_t count, char* out, size_t room);
// The same as a ShortText, cut at 255 characters.
ShortText latin1FromUtf8(const char* utf8, size_t count);
// The other way, for what the tools write: count Windows Latin-1 characters as UTF-8 into out, as many
// whole characters as fit in room bytes; the number of bytes written. The five bytes 1252 leaves
// undefined become '?'.
size_t latin1ToUtf8Into(const char* latin1, size_t count, char* out, size_t room);
constexpr int utf8BytesPerLatin1 = 3;  // the most one Windows Latin-1 character takes in UTF-8 (€)
