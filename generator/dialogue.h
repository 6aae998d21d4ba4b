// The HTML generator's main sequence: one spoken dialogue that asks for an output name and an input
// text file, asks whether lines get a <br>, converts the text line by line and ends the program.
#pragma once

#include "common/files.h"
#include "common/shorttext.h"

// The second banner line's author.
constexpr const char* generatorAuthor = "Projeto Verbia";

// Converts every line left in input into output, whole however long: the references of
// accentsToEntities, then "<br>" when lineBreaks, then CR LF. A line ends at CR, CR LF or a lone LF;
// Ctrl-Z ends the input. A read or write error is the fatal run-time error.
void convertText(TextFile& input, TextFile& output, bool lineBreaks);

// The whole dialogue, after the subsystems' start-up; ends the program through doneConsole.
[[noreturn]] void runGenerator();
