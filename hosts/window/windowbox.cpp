#include "hosts/window/windowbox.h"

#include <cstring>

namespace {

constexpr int boxFixedLines = 5;   // caption, blank, blank, button, blank
constexpr int boxTextPadding = 2;  // blank cells either side of the text

bool isBreak(char c) { return c == '\r' || c == '\n'; }
bool isBlank(char c) { return c != 0 && static_cast<unsigned char>(c) <= ' ' && !isBreak(c); }

// Text of [from, from + count) of source into line, controls as blanks.
void copyCells(char* line, const char* source, int count) {
  for (int i = 0; i < count; ++i) line[i] = isBlank(source[i]) || source[i] == 0x7f ? ' ' : source[i];
  line[count] = 0;
}

struct Folder {
  char lines[boxLinesLimit][boxColumnsLimit + 1];
  int count = 0;
  int width = 1;
  char* current = nullptr;  // the line being filled, or null between lines
};

char* newLine(Folder& f) {
  if (f.count == boxLinesLimit) return nullptr;
  f.current = f.lines[f.count++];
  f.current[0] = 0;
  return f.current;
}

// Adds one word (no blanks in it) to the folded lines: after a blank on the current line when it fits,
// else on a line of its own, cut into pieces of a whole line when it is longer than one.
void addWord(Folder& f, const char* word, int length) {
  while (length > 0) {
    int used = f.current != nullptr ? static_cast<int>(std::strlen(f.current)) : -1;
    if (used > 0 && used + 1 + length <= f.width) {
      f.current[used] = ' ';
      copyCells(f.current + used + 1, word, length);
      return;
    }
    if (used != 0 && newLine(f) == nullptr) return;
    int piece = length < f.width ? length : f.width;
    copyCells(f.current, word, piece);
    word += piece;
    length -= piece;
  }
}

void foldText(Folder& f, const char* text) {
  const char* p = text;
  while (*p != 0) {
    // One paragraph: up to a line break.
    f.current = nullptr;
    if (newLine(f) == nullptr) return;
    while (*p != 0 && !isBreak(*p)) {
      while (isBlank(*p)) ++p;
      const char* word = p;
      while (*p != 0 && !isBreak(*p) && !isBlank(*p)) ++p;
      if (p > word) addWord(f, word, static_cast<int>(p - word));
    }
    if (*p == '\r' && p[1] == '\n') ++p;
    if (*p != 0) ++p;
  }
}

}  // namespace

void layoutMessageBox(const char* caption, const char* text, int columns, int rows, BoxLayout* layout) {
  if (columns < 1) columns = 1;
  if (rows < 1) rows = 1;
  if (caption == nullptr) caption = "";
  if (text == nullptr) text = "";
  const int widest = columns < boxColumnsLimit ? columns : boxColumnsLimit;
  int innerMost = widest - 2 * boxTextPadding;
  if (innerMost < 1) innerMost = 1;

  static Folder folder;  // a few kilobytes: kept off the stack of the program's thread
  folder = Folder{};
  folder.width = innerMost < boxTextColumnsLimit ? innerMost : boxTextColumnsLimit;
  foldText(folder, text);

  int inner = boxButtonCells;
  const int captionLength = static_cast<int>(std::strlen(caption));
  if (captionLength > inner) inner = captionLength;
  for (int i = 0; i < folder.count; ++i) {
    int n = static_cast<int>(std::strlen(folder.lines[i]));
    if (n > inner) inner = n;
  }
  if (inner > innerMost) inner = innerMost;
  int width = inner + 2 * boxTextPadding;
  if (width > widest) width = widest;

  // What the rows allow: the caption and the button always; the blank lines while a line of text still
  // fits beside them; then as much of the text as fits.
  const int forText = rows - 2;
  const int blankLines = boxFixedLines - 2;
  const bool blanks = forText >= blankLines + (folder.count > 0 ? 1 : 0);
  int textLines = forText - (blanks ? blankLines : 0);
  if (textLines < 0) textLines = 0;
  if (textLines > folder.count) textLines = folder.count;
  if (textLines > boxLinesLimit - boxFixedLines) textLines = boxLinesLimit - boxFixedLines;

  layout->width = width;
  layout->lineCount = 0;
  auto add = [&](BoxLineKind kind, int column, const char* line, int length) {
    BoxLine& out = layout->lines[layout->lineCount++];
    out.kind = kind;
    out.textColumn = column;
    int room = width - column;
    if (length > room) length = room < 0 ? 0 : room;
    copyCells(out.text, line, length);
  };
  add(BoxLineKind::caption, 1, caption, captionLength);
  if (blanks) add(BoxLineKind::body, 0, "", 0);
  for (int i = 0; i < textLines; ++i) {
    add(BoxLineKind::body, boxTextPadding, folder.lines[i], static_cast<int>(std::strlen(folder.lines[i])));
  }
  if (blanks) add(BoxLineKind::body, 0, "", 0);
  const int buttonLength = static_cast<int>(std::strlen(boxButtonText));
  int buttonColumn = (width - buttonLength) / 2;
  add(BoxLineKind::button, buttonColumn < 0 ? 0 : buttonColumn, boxButtonText, buttonLength);
  if (blanks) add(BoxLineKind::body, 0, "", 0);

  layout->left = (columns - width) / 2;
  layout->top = (rows - layout->lineCount) / 2;
  if (layout->top < 0) layout->top = 0;
}
