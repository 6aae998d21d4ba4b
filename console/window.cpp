// The text window: the cell arrays, writing and scrolling, drawing and painting, the window
// procedure, start-up and the program's end.
#include <cstdio>
#include <cstring>

#include "common/files.h"
#include "common/programend.h"
#include "console/consoleinternal.h"

static ConsoleState console;

ConsoleState& consoleState() { return console; }

static const char consoleClassName[] = "VrWinCrt";

static const COLORREF paletteColours[16] = {
    RGB(0, 0, 0),       RGB(0, 0, 255),     RGB(0, 255, 0),     RGB(0, 255, 255),
    RGB(255, 0, 0),     RGB(192, 0, 192),   RGB(100, 64, 64),   RGB(192, 192, 192),
    RGB(128, 128, 128), RGB(128, 128, 255), RGB(128, 255, 128), RGB(128, 255, 255),
    RGB(255, 128, 128), RGB(255, 128, 255), RGB(255, 255, 0),   RGB(255, 255, 255),
};

COLORREF paletteColour(int index) { return paletteColours[index & 15]; }

static int cellIndex(int x, int y) { return y * consoleColumns + x; }

// ---- drawing --------------------------------------------------------------------------------------

// Draws cells [first, end) of row y, one TextOut per run of equal attribute.
static void showCells(int first, int end, int y) {
  if (first >= end || !console.created) return;
  HDC dc = console.painting ? console.paintDc : GetDC(console.window);
  HGDIOBJ previousFont = SelectObject(dc, GetStockObject(SYSTEM_FIXED_FONT));
  int x = first;
  while (x < end) {
    uint8_t attribute = console.attributes[cellIndex(x, y)];
    int runEnd = x + 1;
    while (runEnd < end && console.attributes[cellIndex(runEnd, y)] == attribute) ++runEnd;
    SetTextColor(dc, paletteColour(attribute & 0x0F));
    SetBkColor(dc, paletteColour(attribute >> 4));
    TextOut(dc, x * console.cellWidth, y * console.cellHeight,
            reinterpret_cast<const char*>(console.chars + cellIndex(x, y)), runEnd - x);
    x = runEnd;
  }
  SelectObject(dc, previousFont);
  if (!console.painting) ReleaseDC(console.window, dc);
}

static void blankCells(int from, int count) {
  std::memset(console.chars + from, ' ', static_cast<size_t>(count));
  std::memset(console.attributes + from, console.textAttribute, static_cast<size_t>(count));
}

// Moves everything one row up and blanks the last row, then brings the window up to date: by a pixel
// copy when slow scrolling is chosen and the window is active and clear of the screen's bottom, else
// by a full repaint.
static void scrollUp() {
  const int rowCells = consoleColumns;
  std::memmove(console.chars, console.chars + rowCells, static_cast<size_t>(consoleCellCount - rowCells));
  std::memmove(console.attributes, console.attributes + rowCells, static_cast<size_t>(consoleCellCount - rowCells));
  blankCells(consoleCellCount - rowCells, rowCells);
  if (!console.created) return;

  HWND window = console.window;
  HDC dc = 0;
  HGDIOBJ previousFont = 0;
  if (!console.painting) {
    dc = GetDC(window);
    previousFont = SelectObject(dc, GetStockObject(SYSTEM_FIXED_FONT));
  }
  bool pixelCopy = false;
  if (console.slowScroll && GetActiveWindow() == window) {
    RECT frame;
    GetWindowRect(window, &frame);
    pixelCopy = GetSystemMetrics(SM_CYSCREEN) - 32 > frame.bottom;
  }
  HDC drawDc = console.painting ? console.paintDc : dc;
  if (pixelCopy) {
    const int width = consoleColumns * console.cellWidth;
    const int h = console.cellHeight;
    BitBlt(drawDc, 0, 0, width, (consoleRows - 1) * h, drawDc, 0, h, SRCCOPY);
    HBRUSH brush = CreateSolidBrush(paletteColour(console.textAttribute >> 4));
    HGDIOBJ previousBrush = SelectObject(drawDc, brush);
    PatBlt(drawDc, 0, (consoleRows - 1) * h, width, h, PATCOPY);
    SelectObject(drawDc, previousBrush);
    DeleteObject(brush);
  } else {
    InvalidateRect(window, nullptr, FALSE);
  }
  UpdateWindow(window);
  if (!console.painting) {
    SelectObject(dc, previousFont);
    ReleaseDC(window, dc);
  }
}

// Ends the cursor's row: draws its pending cells [first, end), then moves one row down, scrolling on
// the last row. The column is left as it is.
static void newLine(int& first, int& end) {
  showCells(first, end, console.cursorY);
  first = 0;
  end = 0;
  ++console.cursorY;
  if (console.cursorY == consoleRows) {
    console.cursorY = consoleRows - 1;
    scrollUp();
  }
}

void writeConsole(const char* bytes, uint16_t count) {
  createConsoleWindow();
  int first = console.cursorX;
  int end = console.cursorX;
  for (uint16_t i = 0; i < count; ++i) {
    uint8_t c = static_cast<uint8_t>(bytes[i]);
    if (c >= 32) {
      int at = cellIndex(console.cursorX, console.cursorY);
      console.chars[at] = c;
      console.attributes[at] = console.textAttribute;
      ++console.cursorX;
      if (console.cursorX > end) end = console.cursorX;
      if (console.cursorX == consoleColumns) {
        console.cursorX = 0;
        newLine(first, end);
      }
    } else if (c == 13) {
      // The cells rewritten after a carriage return lie left of the first changed column: they
      // must be drawn as well.
      console.cursorX = 0;
      first = 0;
    } else if (c == 10) {
      newLine(first, end);
    } else if (c == 8) {
      if (console.cursorX > 0) {
        --console.cursorX;
        blankCells(cellIndex(console.cursorX, console.cursorY), 1);
        if (console.cursorX < first) first = console.cursorX;
        // After a line feed the changed range starts empty while the column is kept: the blanked
        // cell must widen it on the right too, or it is never drawn.
        if (console.cursorX + 1 > end) end = console.cursorX + 1;
      }
    } else if (c == 7) {
      MessageBeep(0);
    }
  }
  showCells(first, end, console.cursorY);
}

void writeConsoleChar(char ch) { writeConsole(&ch, 1); }

void clearConsole() {
  createConsoleWindow();
  blankCells(0, consoleCellCount);
  console.cursorX = 0;
  console.cursorY = 0;
  if (!console.created) return;
  InvalidateRect(console.window, nullptr, FALSE);
  UpdateWindow(console.window);
}

static int clampInt(int value, int low, int high) { return value < low ? low : (value > high ? high : value); }

void moveCursor(int16_t column, int16_t row) {
  console.cursorX = clampInt(column - 1, 0, consoleColumns - 1);
  console.cursorY = clampInt(row - 1, 0, consoleRows - 1);
}

int cursorColumn() { return console.cursorX + 1; }
int cursorRow() { return console.cursorY + 1; }

// ---- caret ----------------------------------------------------------------------------------------

void showCaret() {
  CreateCaret(console.window, 0, console.cellWidth, 2);
  SetCaretPos(console.cursorX * console.cellWidth, console.cursorY * console.cellHeight + console.caretOffset);
  ShowCaret(console.window);
}

void hideCaret() { DestroyCaret(); }

// ---- window procedure -----------------------------------------------------------------------------

// Cell size and caret offset from the fixed system font as drawn in the window.
static void measureCells(HWND window) {
  HDC dc = GetDC(window);
  HGDIOBJ previousFont = SelectObject(dc, GetStockObject(SYSTEM_FIXED_FONT));
  TEXTMETRIC metrics{};
  GetTextMetrics(dc, &metrics);
  SelectObject(dc, previousFont);
  ReleaseDC(window, dc);
  console.cellWidth = metrics.tmMaxCharWidth;
  console.cellHeight = metrics.tmHeight + metrics.tmExternalLeading;
  console.caretOffset = metrics.tmAscent;
}

static void sizeLimits(HWND window, MINMAXINFO* limits) {
  measureCells(window);
  const int cxFrame = GetSystemMetrics(SM_CXFRAME);
  const int cyFrame = GetSystemMetrics(SM_CYFRAME);
  const int cyCaption = GetSystemMetrics(SM_CYCAPTION);
  int cellsWide = consoleColumns * console.cellWidth;
  int screenWide = GetSystemMetrics(SM_CXSCREEN);
  int cellsHigh = consoleRows * console.cellHeight + cyCaption;
  int screenHigh = GetSystemMetrics(SM_CYSCREEN);
  int x = (cellsWide < screenWide ? cellsWide : screenWide) + 2 * cxFrame;
  int y = (cellsHigh < screenHigh ? cellsHigh : screenHigh) + 2 * cyFrame;
  limits->ptMaxSize = POINT{x, y};
  limits->ptMaxTrackSize = POINT{x, y};
  limits->ptMinTrackSize =
      POINT{16 * console.cellWidth + 2 * cxFrame, 4 * console.cellHeight + 2 * cyFrame + cyCaption};
}

static void paintWindow(HWND window) {
  console.painting = true;
  PAINTSTRUCT paint{};
  console.paintDc = BeginPaint(window, &paint);
  const int w = console.cellWidth;
  const int h = console.cellHeight;
  if (w > 0 && h > 0) {
    int firstColumn = paint.rcPaint.left / w;
    int endColumn = (paint.rcPaint.right + w - 1) / w;
    int firstRow = paint.rcPaint.top / h;
    int endRow = (paint.rcPaint.bottom + h - 1) / h;
    if (firstColumn < 0) firstColumn = 0;
    if (endColumn > consoleColumns) endColumn = consoleColumns;
    if (firstRow < 0) firstRow = 0;
    if (endRow > consoleRows) endRow = consoleRows;
    for (int y = firstRow; y < endRow; ++y) showCells(firstColumn, endColumn, y);
  }
  EndPaint(window, &paint);
  console.paintDc = 0;
  console.painting = false;
}

static LRESULT consoleWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  console.window = window;
  switch (message) {
    case WM_CREATE:
      console.created = true;
      // The size limits, asked for before creation, measure the cells; this covers a platform that
      // does not ask.
      if (console.cellWidth == 0 || console.cellHeight == 0) measureCells(window);
      blankCells(0, consoleCellCount);
      return 0;
    case WM_PAINT: paintWindow(window); return 0;
    case WM_GETMINMAXINFO: sizeLimits(window, reinterpret_cast<MINMAXINFO*>(lParam)); return 0;
    case WM_CHAR: translateChar(wParam); return 0;
    case WM_KEYDOWN: translateKeyDown(wParam); return 0;
    case WM_SYSKEYDOWN:
      if (console.breakKeysEnabled || !translateKeyDown(wParam)) {
        return DefWindowProc(window, message, wParam, lParam);
      }
      return 0;
    case WM_SETFOCUS: focusGained(); return 0;
    case WM_KILLFOCUS: focusLost(); return 0;
    case WM_TIMER: console.timerFired = true; return 0;
    case WM_DESTROY:
      KillTimer(window, delayTimerId);
      blankCells(0, consoleCellCount);
      console.cursorX = 0;
      console.cursorY = 0;
      PostQuitMessage(0);
      console.created = false;
      return 0;
    case MM_WOM_DONE:
      if (console.waveHandlerInstalled) {
        console.waveHandler(window, wParam, lParam);
        return 0;
      }
      return DefWindowProc(window, message, wParam, lParam);
    default: return DefWindowProc(window, message, wParam, lParam);
  }
}

// ---- window lifetime and messages -----------------------------------------------------------------

void createConsoleWindow() {
  if (console.created) return;
  readVideoSettings();
  HDC screen = GetDC(0);
  TEXTMETRIC metrics{};
  GetTextMetrics(screen, &metrics);
  ReleaseDC(0, screen);
  int width = consoleColumns * metrics.tmMaxCharWidth + 2 * GetSystemMetrics(SM_CXFRAME);
  int height = consoleRows * (metrics.tmHeight + metrics.tmExternalLeading) + 2 * GetSystemMetrics(SM_CYFRAME) +
               GetSystemMetrics(SM_CYCAPTION);
  HWND window = CreateWindow(consoleClassName, console.title, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, width,
                             height, 0, 0, platformInstance(), nullptr);
  if (window == 0 || !console.created) return;
  ShowWindow(window, platformCmdShow());
  UpdateWindow(window);
}

void endWithBreak() {
  if (console.keyWait && console.focused) hideCaret();
  // Nobody waits for a key any more, so the final wait shows no caret.
  console.keyWait = false;
  endProgram(255);
}

void pumpMessages() {
  createConsoleWindow();
  MSG message;
  while (PeekMessage(&message, 0, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) endWithBreak();
    TranslateMessage(&message);
    DispatchMessage(&message);
  }
}

// Where the window has no close button the user can see (a terminal), the title is not seen either:
// the last row says that the program has ended and which key closes the window, and the voice says it
// once. The row's last cell stays as it is, since writing it would scroll the screen.
static void showEnded(uint8_t closeKey) {
  char line[consoleColumns];
  int n = std::snprintf(line, sizeof line, "Programa terminado. Para fechar, tecle Ctrl+%c.",
                        closeKey >= 1 && closeKey <= 26 ? 'A' + closeKey - 1 : '?');
  while (n < consoleColumns - 1) line[n++] = ' ';
  moveCursor(1, consoleRows);
  writeConsole(line, static_cast<uint16_t>(consoleColumns - 1));
  if (console.endedVoice != nullptr) console.endedVoice(closeKey);
}

// The exit hook: after Ctrl+Break the window stays open, titled as ended, until the user closes it.
static void consoleExitHook() {
  setExitHook(console.savedExitHook);
  if (!console.created || endedByFatalError()) return;
  // The title holds at most 79 characters, so the formatted text always fits the 150 bytes.
  char finalTitle[finalTitleBytes];
  const uintptr_t arguments[1] = {reinterpret_cast<uintptr_t>(console.title)};
  wvsprintf(finalTitle, "(Programa terminado - %s)", arguments);
  SetWindowText(console.window, finalTitle);
  EnableMenuItem(GetSystemMenu(console.window, FALSE), SC_CLOSE, MF_BYCOMMAND | MF_ENABLED);
  console.breakKeysEnabled = false;
  // A delay cut short by the end needs its timer no more; left running it would wake the final
  // wait for nothing, period after period.
  KillTimer(console.window, delayTimerId);
  uint8_t closeKey = platformCloseKey();
  if (closeKey != 0) showEnded(closeKey);
  MSG message;
  while (GetMessage(&message, 0, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessage(&message);
  }
}

void initConsole() {
  // A second start-up would chain the exit hook to itself.
  if (console.initialised) return;
  console.initialised = true;
  console.window = 0;
  console.waveHandlerInstalled = false;
  if (platformPrevInstance() == 0) {
    WNDCLASS windowClass{};
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = consoleWindowProc;
    windowClass.hInstance = platformInstance();
    windowClass.hIcon = LoadIcon(0, IDI_APPLICATION);
    windowClass.hCursor = LoadCursor(0, IDC_ARROW);
    windowClass.hbrBackground = GetStockObject(BLACK_BRUSH);
    windowClass.lpszClassName = consoleClassName;
    RegisterClass(&windowClass);
  }
  bindStandardStreams(StandardStreams{consoleStreamReadLine, consoleStreamWrite});
  GetModuleFileName(platformInstance(), console.title, consoleTitleBytes);
  console.title[consoleTitleBytes - 1] = 0;
  OemToAnsi(console.title, console.title);
  console.savedExitHook = installExitHook(consoleExitHook);
}

void doneConsole() {
  if (console.created) {
    while (keyPressed()) readKey();
    DestroyWindow(console.window);
  }
  endProgram(0);
}

HWND consoleWindow() { return console.created ? console.window : 0; }

void installEndedVoice(EndedVoice voice) { console.endedVoice = voice; }

void installWaveDoneHandler(WaveDoneHandler handler) {
  console.waveHandler = handler;
  console.waveHandlerInstalled = handler != nullptr;
}

// ---- inspection -----------------------------------------------------------------------------------

static bool onScreen(int column, int row) {
  return console.created && column >= 1 && column <= consoleColumns && row >= 1 && row <= consoleRows;
}

uint8_t consoleCharAt(int column, int row) {
  return onScreen(column, row) ? console.chars[cellIndex(column - 1, row - 1)] : 0;
}

uint8_t consoleAttributeAt(int column, int row) {
  return onScreen(column, row) ? console.attributes[cellIndex(column - 1, row - 1)] : 0;
}

uint8_t consoleTextAttribute() { return console.textAttribute; }
bool consoleSlowScroll() { return console.slowScroll; }
bool consoleWindowExists() { return console.created; }

void resetConsoleForTest() {
  if (console.initialised) setExitHook(console.savedExitHook);
  console = ConsoleState{};
  resetKeyboardForTest();
  resetStreamsForTest();
}
