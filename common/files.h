// The file conventions every subsystem follows. A name handed to the file layer is cut to its first 255
// characters (all a ShortText holds) and converted from the Windows (ANSI) to the DOS (OEM) character
// set; the empty name means the standard input (for reading) or the standard output (for writing).
//
// Text files are read as bytes: a line ends at CR, an LF right after it belongs to the line end, a lone
// LF is an ordinary character, Ctrl-Z (26) ends the file, and characters past the 255th of a line are
// skipped up to its end (readTextLine: settings-like files of short lines). The generator's conversion
// (copyTextLines) keeps every line whole and ends lines at a lone LF too. Written lines end in CR LF.
#pragma once
#include <cstdint>

#include "common/shorttext.h"
#include "platform/platform.h"

constexpr int fileNameLimit = 255;  // characters of a name the file layer uses: names of today fit

// The name as the file layer takes it: the first 255 characters, converted to the DOS character set.
void fileLayerName(const ShortText& name, char out[fileNameLimit + 1]);

// Binary files. Open failures give HFILE_ERROR; read and write errors are the caller's to report.
HFILE openFileForReading(const ShortText& name);
HFILE createFile(const ShortText& name);  // creates, or empties an existing file
int32_t fileSize(HFILE file);             // -1 on error; the position is kept

// The standard streams behind the empty name. The console binds them at start-up.
struct StandardStreams {
  ShortText (*readLine)();  // one line of standard input, without its line end
  void (*write)(const char* bytes, int count);
};
void bindStandardStreams(const StandardStreams& streams);

constexpr int textFileBufferBytes = 262144;  // bytes asked of the file layer per read or write
// Spare room after the buffer proper: copyTextLines reads whole blocks past the last byte read and
// writes a little past the buffer before it hands the buffer to the file layer.
constexpr int textFileSpareBytes = 1024;

struct TextFile {
  HFILE handle = HFILE_ERROR;
  bool standard = false;  // bound to the console's stream
  bool writing = false;
  bool atEnd = false;                  // physical end or Ctrl-Z seen
  int bufferStart = 0, bufferEnd = 0;  // reading: the unread bytes; writing: [0, bufferEnd) waits
  uint8_t buffer[textFileBufferBytes + textFileSpareBytes];
};

bool openTextForReading(TextFile& file, const ShortText& name);
bool createText(TextFile& file, const ShortText& name);
// What reserveText found.
enum class Reservation {
  failed,        // the name cannot be written
  newFile,       // no file of that name yet; one can be made (nothing is made until createText)
  existingFile,  // a file of that name is there: open for writing, unemptied, until createText
  device,        // a device (/dev/null) or the standard output: nothing is replaced
};
// Makes sure a file of that name can be written without losing or leaving anything yet: an existing
// file is held open unemptied, a missing one is only tried. createText empties or makes it when its
// turn comes.
Reservation reserveText(TextFile& file, const ShortText& name);
// Do the two open files name one and the same file?
bool sameTextFile(const TextFile& a, const TextFile& b);
// True when no line is left: the physical end, or a Ctrl-Z next. A read error is the fatal run-time error.
bool textAtEnd(TextFile& file);
// Reads one line (at most 255 characters kept); a read error is the fatal run-time error.
ShortText readTextLine(TextFile& file);
// Writes the text, with or without CR LF; a write error is the fatal run-time error.
void writeTextTo(TextFile& file, const ShortText& text);
void writeLineTo(TextFile& file, const ShortText& text);

// What copyTextLines puts in place of each byte from 128 to 255 (1 to byteTextLimit characters);
// bytes below 128 always stand for themselves.
constexpr int byteTextLimit = 8;  // characters
struct HighByteTexts {
  char text[128][byteTextLimit];  // text[b - 128] for byte b
  uint8_t length[128];
};

// Copies the rest of input to output line by line, each byte replaced by its text and each line
// followed by lineEnd. Its lines are not readTextLine's: a line ends at CR, at CR LF and at a lone LF,
// and is converted whole however long it is (a paragraph on one line); Ctrl-Z ends the file, and a last
// line without its end is a line too. A text all of whose converted lines fit in 255 characters and
// that holds no lone LF comes out as this loop would write it:
//   while (!textAtEnd(input)) { line = readTextLine(input); writeTextTo(output, each byte of line
//   replaced by its text); write lineEnd }
// It works over whole buffers, without a text per line and without holding a line: it is the
// conversion of files of many megabytes. lineEnd has at most byteTextLimit characters. Read and write
// errors are the fatal run-time error.
void copyTextLines(TextFile& input, TextFile& output, const HighByteTexts& texts, const char* lineEnd);

// Writes what is buffered and closes; an error is the fatal run-time error.
void closeText(TextFile& file);
