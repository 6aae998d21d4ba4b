#include "common/files.h"

#include <bit>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "common/programend.h"
#include "platform/codepage.h"

namespace {
constexpr int lookAheadBytes = 65536;  // bytes of a text read ahead at a time to tell UTF-8 from bytes
}

static struct {
  StandardStreams streams{};
  uint8_t lookAhead[lookAheadBytes];
} fileLayer;

void fileLayerName(const ShortText& name, char out[fileNameLimit + 1]) {
  int n = name.length < fileNameLimit ? name.length : fileNameLimit;
  std::memcpy(out, name.chars, static_cast<size_t>(n));
  out[n] = 0;
  AnsiToOem(out, out);
}

HFILE openFileForReading(const ShortText& name) {
  char path[fileNameLimit + 1];
  fileLayerName(name, path);
  if (path[0] == 0) return HFILE_ERROR;  // binary reads of the standard input are not offered
  return _lopen(path, OF_READ);
}

HFILE createFile(const ShortText& name) {
  char path[fileNameLimit + 1];
  fileLayerName(name, path);
  if (path[0] == 0) return HFILE_ERROR;
  return _lcreat(path, 0);
}

int32_t fileSize(HFILE file) {
  LONG here = _llseek(file, 0, 1);
  if (here < 0) return -1;
  LONG end = _llseek(file, 0, 2);
  _llseek(file, here, 0);
  return end;
}

void bindStandardStreams(const StandardStreams& streams) { fileLayer.streams = streams; }

// A fresh TextFile, without clearing its buffer: nothing is read from it before it is filled.
static void resetText(TextFile& file, bool writing) {
  file.handle = HFILE_ERROR;
  file.standard = false;
  file.writing = writing;
  file.atEnd = false;
  file.bufferStart = file.bufferEnd = 0;
}

enum class TextOpen { read, create };

// Opens a text file the given way; the empty name binds it to the console's standard stream.
static bool openText(TextFile& file, const ShortText& name, TextOpen how) {
  resetText(file, how != TextOpen::read);
  char path[fileNameLimit + 1];
  fileLayerName(name, path);
  if (path[0] == 0) {
    file.standard = true;
    return how == TextOpen::read ? fileLayer.streams.readLine != nullptr : fileLayer.streams.write != nullptr;
  }
  file.handle = how == TextOpen::read ? _lopen(path, OF_READ) : _lcreat(path, 0);
  return file.handle != HFILE_ERROR;
}

bool openTextForReading(TextFile& file, const ShortText& name) { return openText(file, name, TextOpen::read); }

bool createText(TextFile& file, const ShortText& name) { return openText(file, name, TextOpen::create); }

Reservation reserveText(TextFile& file, const ShortText& name) {
  resetText(file, true);
  char path[fileNameLimit + 1];
  fileLayerName(name, path);
  if (path[0] == 0) {
    file.standard = true;
    return fileLayer.streams.write != nullptr ? Reservation::device : Reservation::failed;
  }
  // Nothing is made for a new name yet: a run that ends before the last answer, however it ends, leaves
  // no empty file behind.
  switch (platformPrepareCreate(path, &file.handle)) {
    case createMakes: return Reservation::newFile;
    case createReplaces: return Reservation::existingFile;
    case createWritesDevice: return Reservation::device;
    default: return Reservation::failed;
  }
}

bool sameTextFile(const TextFile& a, const TextFile& b) {
  if (a.standard || b.standard) return false;
  return platformSameFile(a.handle, b.handle);
}

// Makes at least one byte available unless the file is at its physical end.
static bool fillBuffer(TextFile& file) {
  if (file.bufferStart < file.bufferEnd) return true;
  if (file.atEnd) return false;
  UINT got = _lread(file.handle, file.buffer, textFileBufferBytes);
  if (got == static_cast<UINT>(HFILE_ERROR)) fatalRuntimeError(errorDiskRead, "readTextLine");
  file.bufferStart = 0;
  file.bufferEnd = static_cast<int>(got);
  if (got == 0) file.atEnd = true;
  return got > 0;
}

static int peekByte(TextFile& file) {
  if (!fillBuffer(file)) return -1;
  uint8_t c = file.buffer[file.bufferStart];
  if (c == 26) {
    file.atEnd = true;
    file.bufferStart = file.bufferEnd = 0;
    return -1;
  }
  return c;
}

bool textAtEnd(TextFile& file) {
  if (file.standard) return false;
  return peekByte(file) < 0;
}

// Index of the first CR or Ctrl-Z in buffer[from, to), or to: where a line's characters stop.
static int findLineEnd(const uint8_t* buffer, int from, int to) {
#if defined(__SSE2__)
  const __m128i cr = _mm_set1_epi8(13);
  const __m128i ctrlZ = _mm_set1_epi8(26);
  for (; from + 16 <= to; from += 16) {
    __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(buffer + from));
    int hits = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(block, cr), _mm_cmpeq_epi8(block, ctrlZ)));
    if (hits != 0) return from + std::countr_zero(static_cast<unsigned>(hits));
  }
#endif
  while (from < to && buffer[from] != 13 && buffer[from] != 26) ++from;
  return from;
}

ShortText readTextLine(TextFile& file) {
  if (file.standard) return fileLayer.streams.readLine();
  ShortText line;
  int length = 0;
  for (;;) {
    if (!fillBuffer(file)) break;
    int end = findLineEnd(file.buffer, file.bufferStart, file.bufferEnd);
    int span = end - file.bufferStart;
    int kept = span < shortTextCapacity - length ? span : shortTextCapacity - length;
    std::memcpy(line.chars + length, file.buffer + file.bufferStart, static_cast<size_t>(kept));
    length += kept;
    file.bufferStart = end;
    if (end == file.bufferEnd) continue;
    if (file.buffer[end] == 26) {
      file.atEnd = true;
      file.bufferStart = file.bufferEnd = 0;
      break;
    }
    ++file.bufferStart;  // the CR, and an LF right after it
    if (peekByte(file) == 10) ++file.bufferStart;
    break;
  }
  line.length = static_cast<uint8_t>(length);
  line.chars[length] = 0;
  return line;
}

// Hands the first count bytes of output's buffer to the file, or to the console's stream.
static void putBuffer(TextFile& output, int count) {
  if (output.standard) {
    if (fileLayer.streams.write != nullptr) {
      fileLayer.streams.write(reinterpret_cast<const char*>(output.buffer), count);
    }
    return;
  }
  UINT put = _lwrite(output.handle, output.buffer, static_cast<UINT>(count));
  if (put != static_cast<UINT>(count)) fatalRuntimeError(errorDiskWrite, "writeTextTo");
}

static void flushWrites(TextFile& file) {
  if (file.bufferEnd == 0) return;
  putBuffer(file, file.bufferEnd);
  file.bufferEnd = 0;
}

static void writeBytes(TextFile& file, const char* bytes, int count) {
  if (file.standard) {
    if (fileLayer.streams.write != nullptr) fileLayer.streams.write(bytes, count);
    return;
  }
  while (count > 0) {
    int room = textFileBufferBytes - file.bufferEnd;
    int n = count < room ? count : room;
    std::memcpy(file.buffer + file.bufferEnd, bytes, static_cast<size_t>(n));
    file.bufferEnd += n;
    bytes += n;
    count -= n;
    if (file.bufferEnd == textFileBufferBytes) flushWrites(file);
  }
}

void writeTextTo(TextFile& file, const ShortText& text) { writeBytes(file, text.chars, text.length); }

void writeLineTo(TextFile& file, const ShortText& text) {
  writeBytes(file, text.chars, text.length);
  writeBytes(file, "\r\n", 2);
}

// copyTextLines' table: every byte's text in a slot of its own, stored whole without a branch; CR and
// LF stand for the line end.
struct ByteTexts {
  char text[256][byteTextLimit];
  uint8_t length[256];
};

static void buildByteTexts(ByteTexts& all, const HighByteTexts& texts, const char* lineEnd) {
  for (int b = 0; b < 128; ++b) {
    std::memset(all.text[b], 0, byteTextLimit);
    all.text[b][0] = static_cast<char>(b);
    all.length[b] = 1;
  }
  std::memcpy(all.text[128], texts.text, sizeof texts.text);
  for (int b = 128; b < 256; ++b) {
    all.length[b] = texts.length[b - 128] < byteTextLimit ? texts.length[b - 128] : byteTextLimit;
  }
  int n = 0;
  while (n < byteTextLimit && lineEnd[n] != 0) ++n;
  const int lineEndBytes[] = {10, 13};
  for (int end : lineEndBytes) {
    std::memcpy(all.text[end], lineEnd, static_cast<size_t>(n));
    all.length[end] = static_cast<uint8_t>(n);
  }
}

// copyTextLines for the console's standard input, which comes a typed line at a time anyway. Each
// line is converted whole, by the same rules as a file's.
static void copyTypedLines(TextFile& input, TextFile& output, const ByteTexts& all) {
  char text[(shortTextCapacity + 1) * byteTextLimit];
  while (!textAtEnd(input)) {
    ShortText line = readTextLine(input);
    int length = 0;
    for (int i = 0; i < line.length; ++i) {
      uint8_t c = static_cast<uint8_t>(line.chars[i]);
      std::memcpy(text + length, all.text[c], byteTextLimit);
      length += all.length[c];
      if (c == 13 && i + 1 < line.length && line.chars[i + 1] == 10) ++i;
    }
    std::memcpy(text + length, all.text[13], byteTextLimit);
    length += all.length[13];
    writeBytes(output, text, length);
  }
}

// The bytes of a 64-byte block that copyTextLines stops at, one bit each, the first byte lowest.
constexpr int blockBytes = 64;
struct BlockMarks {
  uint64_t high;   // above 127: replaced by their texts
  uint64_t cr;     // line ends
  uint64_t lf;     // line ends too, unless right after a CR of the block, whose line end they belong to
  uint64_t ctrlZ;  // the end of the file
};

#if defined(__SSE2__)
// The top bit of each of 16 bytes.
static uint64_t topBits(__m128i bytes) {
  return static_cast<uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(bytes)));
}
#endif

static BlockMarks markBlock(const uint8_t* p) {
  BlockMarks marks{0, 0, 0, 0};
#if defined(__SSE2__)
  const __m128i cr = _mm_set1_epi8(13);
  const __m128i lf = _mm_set1_epi8(10);
  const __m128i ctrlZ = _mm_set1_epi8(26);
  for (int at = 0; at < blockBytes; at += 16) {
    __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at));
    marks.high |= topBits(bytes) << at;
    marks.cr |= topBits(_mm_cmpeq_epi8(bytes, cr)) << at;
    marks.lf |= topBits(_mm_cmpeq_epi8(bytes, lf)) << at;
    marks.ctrlZ |= topBits(_mm_cmpeq_epi8(bytes, ctrlZ)) << at;
  }
#else
  for (int i = 0; i < blockBytes; ++i) {
    uint64_t bit = uint64_t{1} << i;
    if (p[i] >= 128) marks.high |= bit;
    if (p[i] == 13) marks.cr |= bit;
    if (p[i] == 10) marks.lf |= bit;
    if (p[i] == 26) marks.ctrlZ |= bit;
  }
#endif
  // An LF first in the block follows a byte that the block before it, or the read before it, has dealt
  // with: an LF after a CR there was taken with that CR.
  marks.lf &= ~(marks.cr << 1);
  return marks;
}

// Output positions during copyTextLines, in output.buffer. lineStart falls below 0 when the start of
// the current line has gone to the file already.
struct CopyState {
  int out;
  int lineStart;
};

// Whole buffers go to the file layer; the few bytes written past one move to the front.
static void flushFullBuffer(TextFile& output, CopyState& at) {
  if (at.out < textFileBufferBytes) return;
  putBuffer(output, textFileBufferBytes);
  at.out -= textFileBufferBytes;
  std::memmove(output.buffer, output.buffer + textFileBufferBytes, static_cast<size_t>(at.out));
  at.lineStart -= textFileBufferBytes;
}

// The end of a block's copy: its bytes from from to limit, none of them marked, and the positions
// handed back; returns how many bytes of the block were taken.
static int endBlock(const uint8_t* p, int from, int limit, char* out, int o, int lineStart, CopyState& at) {
  if (from < limit) {
    std::memcpy(out + o, p + from, blockBytes);
    o += limit - from;
    from = limit;
  }
  at.out = o;
  at.lineStart = lineStart;
  return from;
}

// Copies the bytes of the block at p before limit (at most 64), each marked one (a line end or a byte
// above 127) replaced by its text, and returns how many bytes it took: limit, or one more for an LF
// just past the block that belongs to a CR at its end. Runs between marked bytes are stored 64 bytes at
// a time; the spare room of both buffers takes what is stored past the end of a run.
//
// A line is converted whole, however long. The line of 255 characters that the file layer's lines
// have (readTextLine) is no limit here: a text with a paragraph on each line reaches the page whole,
// every reference with its semicolon, and nothing of a line is held but the block at hand.
static int copyBlock(const uint8_t* p, int limit, uint64_t marked, const ByteTexts& all, char* out, CopyState& at) {
  int o = at.out;
  int lineStart = at.lineStart;
  int from = 0;  // the block's first byte not yet copied
  while (marked != 0) {
    int k = std::countr_zero(marked);
    std::memcpy(out + o, p + from, blockBytes);
    o += k - from;
    uint8_t c = p[k];
    std::memcpy(out + o, all.text[c], byteTextLimit);
    o += all.length[c];
    lineStart = c == 13 || c == 10 ? o : lineStart;
    // An LF right after a CR belongs to the line end. Past the last byte read this looks at a stale
    // byte: taking it only moves the caller past its end, and afterCR decides at the next read.
    from = k + 1 + (c == 13 && p[k + 1] == 10 ? 1 : 0);
    marked &= marked - 1;
  }
  return endBlock(p, from, limit, out, o, lineStart, at);
}

// ---- UTF-8 texts ---------------------------------------------------------------------------------
//
// A text that is well-formed UTF-8 and holds a character of more than one byte is read as UTF-8; any
// other is read byte for byte. Up to the first byte above 127 both readings agree, so the choice is
// made there, by looking at the rest of the text (to its Ctrl-Z or its end) in a first pass that reads
// ahead without holding it and then goes back; a text in Latin-1 shows so within a few bytes.

// Where a streaming check of UTF-8 stands: the continuation bytes still due and the range of the next
// one (narrower after E0, ED, F0 and F4, which is what rules out overlong forms, surrogates and
// characters beyond U+10FFFF).
struct Utf8Check {
  int due = 0;
  uint8_t low = 0x80, high = 0xBF;
};

enum class Utf8Verdict { goodSoFar, bad, ended };  // ended: the text's Ctrl-Z, everything before it good

// The first byte of p[from, n) that is above 127 or Ctrl-Z; n when there is none.
static int skipPlainAscii(const uint8_t* p, int from, int n) {
#if defined(__SSE2__)
  const __m128i ctrlZ = _mm_set1_epi8(26);
  for (; from + 16 <= n; from += 16) {
    __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + from));
    int hits = _mm_movemask_epi8(block) | _mm_movemask_epi8(_mm_cmpeq_epi8(block, ctrlZ));
    if (hits != 0) return from + std::countr_zero(static_cast<unsigned>(hits));
  }
#endif
  while (from < n && p[from] < 0x80 && p[from] != 26) ++from;
  return from;
}

// Checks p[0, n), one piece of the text after another (c carries a character cut between pieces);
// stops at a Ctrl-Z, where the text ends.
static Utf8Verdict checkUtf8(Utf8Check& c, const uint8_t* p, int n) {
  int i = 0;
  for (;;) {
    // The continuation bytes due: of a character cut by the end of a piece, first of all.
    for (; c.due > 0; --c.due) {
      if (i == n) return Utf8Verdict::goodSoFar;
      uint8_t b = p[i++];
      if (b < c.low || b > c.high) return Utf8Verdict::bad;
      c.low = 0x80;
      c.high = 0xBF;
    }
    i = skipPlainAscii(p, i, n);
    if (i == n) return Utf8Verdict::goodSoFar;
    if (p[i] == 26) return Utf8Verdict::ended;
    int length = utf8Lead(p[i++], &c.low, &c.high);
    if (length == 0) return Utf8Verdict::bad;
    c.due = length - 1;
  }
}

// Is the text from input.buffer[from] on (a byte above 127 there) UTF-8 to its end? What the buffer
// does not hold is read ahead and the file put back where it was. A file that cannot be gone back in
// (a pipe, a terminal) is read as bytes, as ever.
static bool restIsUtf8(TextFile& input, int from) {
  Utf8Check check;
  Utf8Verdict verdict = checkUtf8(check, input.buffer + from, input.bufferEnd - from);
  if (verdict != Utf8Verdict::goodSoFar) return verdict == Utf8Verdict::ended;
  if (input.atEnd) return check.due == 0;
  LONG here = _llseek(input.handle, 0, 1);
  if (here < 0) return false;
  for (;;) {
    UINT got = _lread(input.handle, fileLayer.lookAhead, lookAheadBytes);
    if (got == static_cast<UINT>(HFILE_ERROR)) fatalRuntimeError(errorDiskRead, "readTextLine");
    if (got == 0) break;
    verdict = checkUtf8(check, fileLayer.lookAhead, static_cast<int>(got));
    if (verdict != Utf8Verdict::goodSoFar) break;
  }
  if (_llseek(input.handle, here, 0) != here) fatalRuntimeError(errorDiskRead, "readTextLine");
  if (verdict == Utf8Verdict::goodSoFar) return check.due == 0;  // no character cut by the end
  return verdict == Utf8Verdict::ended;
}

// The decimal numeric reference of a character ("&#8220;") at out; its length (at most 10).
static int numericReference(uint32_t code, char* out) {
  char digits[10];
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + code % 10);
    code /= 10;
  } while (code > 0);
  int length = 0;
  out[length++] = '&';
  out[length++] = '#';
  while (n > 0) out[length++] = digits[--n];
  out[length++] = ';';
  return length;
}

// copyBlock for a text read as UTF-8: a character of Latin-1 gets its byte's text, any other its
// numeric reference, and a byte-order mark first in the text is dropped. available is how many bytes
// from p on belong to the text (a character may run past the block, never past them); a character cut
// by the end of what was read stops the copy before it (*cut), unless nothing more will come (atEnd),
// when its bytes, like any bytes that are not UTF-8 (a file changed since it was looked at), stand for
// themselves as in a text of bytes.
static int copyBlockUtf8(const uint8_t* p, int limit, uint64_t marked, int available, bool atEnd, bool textStart,
                         const ByteTexts& all, char* out, CopyState& at, bool* cut) {
  int o = at.out;
  int lineStart = at.lineStart;
  int from = 0;
  *cut = false;
  while (marked != 0) {
    int k = std::countr_zero(marked);
    marked &= marked - 1;
    if (k < from) continue;  // a continuation byte, taken with its lead
    std::memcpy(out + o, p + from, blockBytes);
    o += k - from;
    uint8_t c = p[k];
    from = k + 1;
    if (c < 0x80) {  // a line end
      std::memcpy(out + o, all.text[c], byteTextLimit);
      o += all.length[c];
      lineStart = o;
      if (c == 13 && p[k + 1] == 10) ++from;
      continue;
    }
    uint32_t code = 0;
    int length = getUtf8(reinterpret_cast<const char*>(p + k), available - k, &code);
    if (length < 0 && !atEnd) {
      from = k;
      *cut = true;
      break;
    }
    if (length <= 0) {
      std::memcpy(out + o, all.text[c], byteTextLimit);
      o += all.length[c];
      continue;
    }
    from = k + length;
    if (code <= 0xFF) {
      std::memcpy(out + o, all.text[code], byteTextLimit);
      o += all.length[code];
    } else if (!(code == 0xFEFF && textStart && k == 0)) {
      o += numericReference(code, out + o);
    }
  }
  return endBlock(p, from, *cut ? from : limit, out, o, lineStart, at);
}

// Moves what is left unread (a character cut by the end of the last read) to the front of the buffer
// and reads after it; false when nothing at all is left.
static bool readMore(TextFile& file) {
  int left = file.bufferEnd - file.bufferStart;
  if (left > 0) std::memmove(file.buffer, file.buffer + file.bufferStart, static_cast<size_t>(left));
  file.bufferStart = 0;
  file.bufferEnd = left;
  if (file.atEnd) return left > 0;
  UINT got = _lread(file.handle, file.buffer + left, static_cast<UINT>(textFileBufferBytes - left));
  if (got == static_cast<UINT>(HFILE_ERROR)) fatalRuntimeError(errorDiskRead, "readTextLine");
  if (got == 0) file.atEnd = true;
  file.bufferEnd = left + static_cast<int>(got);
  return file.bufferEnd > 0;
}

void copyTextLines(TextFile& input, TextFile& output, const HighByteTexts& texts, const char* lineEnd) {
  ByteTexts all;
  buildByteTexts(all, texts, lineEnd);
  if (input.standard) {
    copyTypedLines(input, output, all);
    return;
  }
  enum class Reading { undecided, bytes, utf8 };
  Reading reading = Reading::undecided;  // until the first byte above 127
  char* out = reinterpret_cast<char*>(output.buffer);
  CopyState at{output.bufferEnd, output.bufferEnd};
  bool afterCR = false;  // the last read ended in a CR: an LF first in the next belongs to it
  bool ctrlZSeen = false;
  bool firstRead = true;
  while (!ctrlZSeen && readMore(input)) {
    const uint8_t* in = input.buffer;
    int i = input.bufferStart;
    const int end = input.bufferEnd;
    const bool textStart = firstRead;
    firstRead = false;
    bool cut = false;
    if (afterCR && in[i] == 10) ++i;
    while (i < end) {
      const uint8_t* p = in + i;
      BlockMarks marks = markBlock(p);
      int limit = end - i < blockBytes ? end - i : blockBytes;
      uint64_t inside = limit == blockBytes ? ~uint64_t{0} : (uint64_t{1} << limit) - 1;
      if ((marks.ctrlZ & inside) != 0) {
        limit = std::countr_zero(marks.ctrlZ & inside);
        inside = (uint64_t{1} << limit) - 1;
        ctrlZSeen = true;
      }
      uint64_t marked = (marks.high | marks.cr | marks.lf) & inside;
      if (reading == Reading::undecided && (marks.high & inside) != 0) {
        reading = restIsUtf8(input, i + std::countr_zero(marks.high & inside)) ? Reading::utf8 : Reading::bytes;
      }
      if (reading == Reading::utf8) {
        int available = ctrlZSeen ? limit : end - i;
        i += copyBlockUtf8(p, limit, marked, available, input.atEnd || ctrlZSeen, textStart && i == 0, all, out, at,
                           &cut);
      } else {
        i += copyBlock(p, limit, marked, all, out, at);
      }
      flushFullBuffer(output, at);
      if (ctrlZSeen || cut) break;
    }
    if (cut) {
      afterCR = false;
      input.bufferStart = i;  // the cut character waits for the next read
      continue;
    }
    afterCR = !ctrlZSeen && in[end - 1] == 13;
    input.bufferStart = input.bufferEnd = 0;
  }
  if (ctrlZSeen) input.atEnd = true;
  // A last line without a line end is a line like the others.
  if (at.out > at.lineStart) {
    std::memcpy(out + at.out, all.text[13], byteTextLimit);
    at.out += all.length[13];
    flushFullBuffer(output, at);
  }
  if (output.standard) {
    // The console's stream takes everything at once: nothing waits in its buffer.
    putBuffer(output, at.out);
    at.out = 0;
  }
  output.bufferEnd = at.out;
}

void closeText(TextFile& file) {
  if (file.standard) {
    resetText(file, false);
    return;
  }
  if (file.handle == HFILE_ERROR) return;
  if (file.writing) flushWrites(file);
  HFILE handle = file.handle;
  file.handle = HFILE_ERROR;
  if (_lclose(handle) != 0) fatalRuntimeError(file.writing ? errorDiskWrite : errorDiskRead, "closeText");
}
