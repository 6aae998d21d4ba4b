// Text from the outside world (UTF-8: a terminal, a file of words) into the program's Latin-1 for the
// tools. Malformed bytes and characters beyond U+00FF become SUB (26), which the translator spells as
// an unmapped character.
#pragma once
#include <cstddef>

#include "common/shorttext.h"

// Into out, at most room bytes; the number of bytes written.
size_t latin1FromUtf8Into(const char* utf8, size_t count, char* out, size_t room);
// The same as a ShortText, cut at 255 characters.
ShortText latin1FromUtf8(const char* utf8, size_t count);
