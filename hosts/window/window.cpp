#include "hosts/window/window.h"

#include <time.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "hosts/audio/audio.h"
#include "hosts/audio/sdlapi.h"
#include "hosts/window/windowbox.h"
#include "hosts/window/windowkeys.h"
#include "hosts/window/windowtext.h"
#include "platform/codepage.h"
#include "platform/platform.h"

namespace {

constexpr int gridColumns = 80;
constexpr int gridRows = 25;
constexpr int glyphCount = 256;  // one per Latin-1 byte
constexpr int defaultFontPoints = 16;
constexpr int smallestFontPoints = 6, largestFontPoints = 72;
constexpr int caretPixels = 2;                               // the caret's height: an underline on the base line
constexpr int titleBytes = 1024;                             // UTF-8 of the platform's longest title
constexpr int messageBytes = 8192;                           // UTF-8 of a message box's text
constexpr int clipboardCharacters = 65536;                   // Latin-1 characters handed to the desktop at most
constexpr int clipboardBytes = 3 * clipboardCharacters + 1;  // their UTF-8
constexpr int longestWaitMs = 60000;                         // waits are cut into pieces no longer than this
constexpr int fallbackScreenWidth = 1024, fallbackScreenHeight = 768;
constexpr uint32_t defaultForeground = 0x00c0c0c0, defaultBackground = 0;
constexpr const char* defaultFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";

struct Cell {
  uint8_t ch;
  uint32_t fg, bg;  // 0x00BBGGRR
};

struct WindowState {
  bool up = false;
  SDL_Window* window = nullptr;
  TTF_Font* font = nullptr;
  SDL_Surface* picture = nullptr;        // the 80 x 25 cells as drawn, the window's picture
  SDL_Surface* glyphs[glyphCount] = {};  // white, coverage in alpha; rendered on first use
  int glyphOffset[glyphCount] = {};      // pixels left of the cell where a glyph's box starts
  bool glyphTried[glyphCount] = {};
  int cellWidth = 10, cellHeight = 19, ascent = 15;
  Cell cells[gridRows][gridColumns];
  bool rowDirty[gridRows] = {};  // cells changed: the row is drawn again into the picture
  bool rowStale[gridRows] = {};  // the window shows an old picture of the row (or the old caret)
  bool allStale = true;          // the whole window has to be put up again
  bool visible = false;
  bool caretVisible = false;
  int caretColumn = 0, caretRow = 0;
  uint32_t wakeEvent = 0;
  std::atomic<bool> wakeQueued{false};
  std::atomic<bool> wakeable{false};
  timespec startTime{};
  bool clockStarted = false;
  char clipboard[clipboardBytes];
  char message[messageBytes];
  struct {
    bool up = false;
    bool hideAfter = false;  // the window was hidden before the box showed it
    Cell cells[gridRows][gridColumns];
    bool covers[gridRows][gridColumns] = {};
  } box;  // the message box, drawn over the cells until it is taken down
};

WindowState win;

// ---- the picture ----------------------------------------------------------------------------------

Uint32 pixelOf(const SDL_PixelFormat* format, uint32_t colour) {
  return sdl.SDL_MapRGB(format, colour & 0xff, (colour >> 8) & 0xff, (colour >> 16) & 0xff);
}

SDL_Surface* glyphOf(uint8_t byte) {
  if (win.glyphTried[byte]) return win.glyphs[byte];
  win.glyphTried[byte] = true;
  if (byte <= ' ' || byte == 0x7f) return nullptr;  // blanks; control bytes are never stored in cells
  uint32_t code = unicodeFromCp1252(byte);
  if (!sdl.TTF_GlyphIsProvided32(win.font, code)) code = '?';
  SDL_Surface* rendered = sdl.TTF_RenderGlyph32_Blended(win.font, code, SDL_Color{255, 255, 255, 255});
  if (rendered == nullptr) return nullptr;
  SDL_Surface* glyph = sdl.SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_ARGB8888, 0);
  sdl.SDL_FreeSurface(rendered);
  int minX = 0, maxX = 0, minY = 0, maxY = 0, advance = 0;
  if (sdl.TTF_GlyphMetrics32(win.font, code, &minX, &maxX, &minY, &maxY, &advance) == 0 && minX < 0) {
    win.glyphOffset[byte] = minX;  // the box starts left of the pen
  }
  win.glyphs[byte] = glyph;
  return glyph;
}

// Lays the glyph's coverage in colour fg over the picture at (x, y), inside [0, width) x [top, bottom).
void blendGlyph(const SDL_Surface* glyph, int x, int y, int top, int bottom, uint32_t fg) {
  SDL_Surface* picture = win.picture;
  const int fr = fg & 0xff, fgreen = (fg >> 8) & 0xff, fb = (fg >> 16) & 0xff;
  const SDL_PixelFormat* format = picture->format;
  for (int gy = 0; gy < glyph->h; ++gy) {
    int py = y + gy;
    if (py < top || py >= bottom) continue;
    const Uint32* source =
        reinterpret_cast<const Uint32*>(static_cast<const uint8_t*>(glyph->pixels) + gy * glyph->pitch);
    Uint32* target = reinterpret_cast<Uint32*>(static_cast<uint8_t*>(picture->pixels) + py * picture->pitch);
    for (int gx = 0; gx < glyph->w; ++gx) {
      int px = x + gx;
      if (px < 0 || px >= picture->w) continue;
      int alpha = static_cast<int>((source[gx] & glyph->format->Amask) >> glyph->format->Ashift);
      if (alpha == 0) continue;
      Uint8 r, g, b;
      sdl.SDL_GetRGB(target[px], format, &r, &g, &b);
      r = static_cast<Uint8>(r + (fr - r) * alpha / 255);
      g = static_cast<Uint8>(g + (fgreen - g) * alpha / 255);
      b = static_cast<Uint8>(b + (fb - b) * alpha / 255);
      target[px] = sdl.SDL_MapRGB(format, r, g, b);
    }
  }
}

// Draws a whole row into the picture: the backgrounds first, then every glyph, clipped to the row, so
// that a glyph spilling into its neighbour's cell is never cut by the neighbour's background.
// What a cell shows: the message box where it covers the grid, else the cell itself.
const Cell& shownCell(int row, int column) {
  return win.box.up && win.box.covers[row][column] ? win.box.cells[row][column] : win.cells[row][column];
}

void renderRow(int row) {
  SDL_Surface* picture = win.picture;
  const int top = row * win.cellHeight, bottom = top + win.cellHeight;
  for (int c = 0; c < gridColumns;) {
    int end = c + 1;
    while (end < gridColumns && shownCell(row, end).bg == shownCell(row, c).bg) ++end;
    SDL_Rect run{c * win.cellWidth, top, (end - c) * win.cellWidth, win.cellHeight};
    sdl.SDL_FillRect(picture, &run, pixelOf(picture->format, shownCell(row, c).bg));
    c = end;
  }
  if (SDL_MUSTLOCK(picture)) sdl.SDL_LockSurface(picture);
  for (int c = 0; c < gridColumns; ++c) {
    const Cell& cell = shownCell(row, c);
    const SDL_Surface* glyph = glyphOf(cell.ch);
    if (glyph == nullptr) continue;
    blendGlyph(glyph, c * win.cellWidth + win.glyphOffset[cell.ch], top, top, bottom, cell.fg);
  }
  if (SDL_MUSTLOCK(picture)) sdl.SDL_UnlockSurface(picture);
  win.rowDirty[row] = false;
  win.rowStale[row] = true;
}

void markRow(int row) {
  if (row >= 0 && row < gridRows) win.rowDirty[row] = true;
}

// Puts what changed up in the window: rows drawn again, the caret, or everything after an expose.
void present() {
  if (!win.up || !win.visible) return;
  for (int r = 0; r < gridRows; ++r) {
    if (win.rowDirty[r]) renderRow(r);
  }
  bool any = win.allStale;
  for (int r = 0; r < gridRows && !any; ++r) any = win.rowStale[r];
  if (!any) return;
  SDL_Surface* target = sdl.SDL_GetWindowSurface(win.window);
  if (target == nullptr) return;
  SDL_Rect rects[gridRows];
  int rectCount = 0;
  if (win.allStale) {
    sdl.SDL_FillRect(target, nullptr, sdl.SDL_MapRGB(target->format, 0, 0, 0));  // beyond the cells: black
    sdl.SDL_UpperBlit(win.picture, nullptr, target, nullptr);
  } else {
    // The window may be smaller than the cells: the rectangles handed to the window system must lie
    // inside it (X11 refuses the whole update otherwise, and an X error ends the process).
    const SDL_Rect inside{0, 0, target->w, target->h};
    for (int r = 0; r < gridRows; ++r) {
      if (!win.rowStale[r]) continue;
      SDL_Rect band{0, r * win.cellHeight, win.picture->w, win.cellHeight};
      SDL_Rect to = band;
      sdl.SDL_UpperBlit(win.picture, &band, target, &to);
      SDL_Rect shown;
      if (sdl.SDL_IntersectRect(&band, &inside, &shown) == SDL_TRUE) rects[rectCount++] = shown;
    }
  }
  if (win.caretVisible && !win.box.up) {
    const Cell& under = win.cells[win.caretRow][win.caretColumn];
    int y = win.caretRow * win.cellHeight + win.ascent;
    if (y + caretPixels > (win.caretRow + 1) * win.cellHeight) y = (win.caretRow + 1) * win.cellHeight - caretPixels;
    SDL_Rect caret{win.caretColumn * win.cellWidth, y, win.cellWidth, caretPixels};
    sdl.SDL_FillRect(target, &caret, pixelOf(target->format, under.fg));
  }
  if (win.allStale) {
    sdl.SDL_UpdateWindowSurface(win.window);
  } else if (rectCount > 0) {
    sdl.SDL_UpdateWindowSurfaceRects(win.window, rects, rectCount);
  }
  win.allStale = false;
  for (bool& stale : win.rowStale) stale = false;
}

// ---- input ----------------------------------------------------------------------------------------

void postKeys(const PlatformKeyEvent* keys, int count) {
  for (int i = 0; i < count; ++i)
    platformPostKey(keys[i].virtualKey, keys[i].down, keys[i].modifiers, keys[i].character);
}

// A key down, a key up or a text event: SDL queues a key's text right behind its key down, in the
// same pass over the window system's events, so the text is taken from the queue with the key.
void keyEvent(const SDL_Event& event) {
  SDL_Event next;
  bool haveNext =
      event.type == SDL_KEYDOWN && sdl.SDL_PeepEvents(&next, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1;
  bool nextTaken = false;
  PlatformKeyEvent keys[platformKeysCapacity];
  int count = platformKeysOf(event, haveNext ? &next : nullptr, event.type == SDL_TEXTINPUT ? sdl.SDL_GetModState() : 0,
                             &nextTaken, keys);
  if (nextTaken) sdl.SDL_PeepEvents(&next, 1, SDL_GETEVENT, SDL_TEXTINPUT, SDL_TEXTINPUT);
  postKeys(keys, count);
}

void windowEvent(const SDL_WindowEvent& event) {
  switch (event.event) {
    case SDL_WINDOWEVENT_CLOSE:
      platformPostClose();  // the close button, and Alt+F4 where the window manager takes it
      break;
    case SDL_WINDOWEVENT_FOCUS_GAINED: platformPostFocus(true); break;
    case SDL_WINDOWEVENT_FOCUS_LOST: platformPostFocus(false); break;
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED:
      // The picture is ours, so it goes up again at once; the program repaints too, as it would on
      // the platform, and anything it draws differently is shown after that.
      win.allStale = true;
      present();
      platformPostRepaint();
      break;
    default: break;
  }
}

void handleEvent(const SDL_Event& event) {
  if (event.type == win.wakeEvent) {
    win.wakeQueued.store(false);
    return;
  }
  switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
    case SDL_TEXTINPUT:  // text without a key: an input method, a compose sequence
      keyEvent(event);
      break;
    case SDL_WINDOWEVENT: windowEvent(event.window); break;
    case SDL_QUIT:  // not the close button (that hint is off): the session ends
      platformPostClose();
      break;
    default: break;
  }
}

void drainEvents() {
  SDL_Event event;
  while (sdl.SDL_PollEvent(&event) == 1) handleEvent(event);
}

// ---- the host's entries ---------------------------------------------------------------------------

uint64_t windowNowMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  if (!win.clockStarted) {
    win.startTime = now;
    win.clockStarted = true;
  }
  int64_t ms = (now.tv_sec - win.startTime.tv_sec) * 1000 + (now.tv_nsec - win.startTime.tv_nsec) / 1000000;
  return ms < 0 ? 0 : static_cast<uint64_t>(ms);
}

// A display to open the window on, and SDL and SDL_ttf to open it with (loaded here, so only when a
// window may really be shown).
bool windowAvailable() {
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  bool display = (x11 != nullptr && x11[0] != 0) || (wayland != nullptr && wayland[0] != 0);
  return display && sdlTtfLoad();
}

int fontPoints() {
  const char* value = std::getenv("VERBIA_WINDOW_FONT_SIZE");
  if (value == nullptr || value[0] == 0) return defaultFontPoints;
  char* end = nullptr;
  long points = std::strtol(value, &end, 10);
  if (end == value || *end != 0 || points < smallestFontPoints || points > largestFontPoints) {
    std::fprintf(stderr, "verbia: VERBIA_WINDOW_FONT_SIZE=%s is not a size from %d to %d points; using %d\n", value,
                 smallestFontPoints, largestFontPoints, defaultFontPoints);
    return defaultFontPoints;
  }
  return static_cast<int>(points);
}

void releaseAll() {
  win.wakeable.store(false);
  win.up = false;
  win.visible = false;
  if (!sdlTtfLoad()) return;  // nothing was made
  for (int i = 0; i < glyphCount; ++i) {
    if (win.glyphs[i] != nullptr) sdl.SDL_FreeSurface(win.glyphs[i]);
    win.glyphs[i] = nullptr;
    win.glyphTried[i] = false;
    win.glyphOffset[i] = 0;
  }
  if (win.picture != nullptr) sdl.SDL_FreeSurface(win.picture);
  win.picture = nullptr;
  if (win.font != nullptr) sdl.TTF_CloseFont(win.font);
  win.font = nullptr;
  if (sdl.TTF_WasInit() > 0) sdl.TTF_Quit();
  if (win.window != nullptr) sdl.SDL_DestroyWindow(win.window);
  win.window = nullptr;
  if (sdl.SDL_WasInit(SDL_INIT_VIDEO) != 0) sdl.SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool windowInit() {
  windowNowMs();
  if (!sdlTtfLoad()) return false;  // said on standard error
  // Ctrl+C and SIGTERM keep their usual effect on the process; the close button stays a close request
  // and does not also become a quit event.
  sdl.SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  sdl.SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  // The window system's own framebuffer (shared memory on X11, plain X over SSH): without this SDL
  // starts an OpenGL context only to ask whose driver it is, and a software one brings a thread per core.
  sdl.SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (sdl.SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "verbia: no window: %s\n", sdl.SDL_GetError());
    return false;
  }
  if (sdl.TTF_Init() != 0) {
    std::fprintf(stderr, "verbia: no fonts: %s\n", sdl.SDL_GetError());
    releaseAll();
    return false;
  }
  const char* path = std::getenv("VERBIA_WINDOW_FONT");
  if (path == nullptr || path[0] == 0) path = defaultFontPath;
  win.font = sdl.TTF_OpenFont(path, fontPoints());
  if (win.font == nullptr) {
    std::fprintf(stderr,
                 "verbia: the font %s cannot be opened (%s); install fonts-dejavu-core or name a monospace "
                 "font in VERBIA_WINDOW_FONT\n",
                 path, sdl.SDL_GetError());
    releaseAll();
    return false;
  }
  sdl.TTF_SetFontKerning(win.font, 0);
  int minX, maxX, minY, maxY, advance = 0;
  sdl.TTF_GlyphMetrics32(win.font, 'M', &minX, &maxX, &minY, &maxY, &advance);
  win.cellWidth = advance > 0 ? advance : 1;
  int height = sdl.TTF_FontHeight(win.font), skip = sdl.TTF_FontLineSkip(win.font);
  win.cellHeight = skip > height ? skip : height;
  if (win.cellHeight < caretPixels + 1) win.cellHeight = caretPixels + 1;
  win.ascent = sdl.TTF_FontAscent(win.font);
  const int width = gridColumns * win.cellWidth, pixelHeight = gridRows * win.cellHeight;
  win.picture = sdl.SDL_CreateRGBSurfaceWithFormat(0, width, pixelHeight, 32, SDL_PIXELFORMAT_RGB888);
  win.window = sdl.SDL_CreateWindow("Verbia", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width, pixelHeight,
                                    SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
  win.wakeEvent = sdl.SDL_RegisterEvents(1);
  if (win.picture == nullptr || win.window == nullptr || win.wakeEvent == static_cast<uint32_t>(-1)) {
    std::fprintf(stderr, "verbia: no window: %s\n", sdl.SDL_GetError());
    releaseAll();
    return false;
  }
  // The platform's limits: at least 16 x 4 cells, at most the 80 x 25 there are.
  sdl.SDL_SetWindowMinimumSize(win.window, 16 * win.cellWidth, 4 * win.cellHeight);
  sdl.SDL_SetWindowMaximumSize(win.window, width, pixelHeight);
  for (auto& row : win.cells) {
    for (Cell& cell : row) cell = Cell{' ', defaultForeground, defaultBackground};
  }
  for (int r = 0; r < gridRows; ++r) win.rowDirty[r] = true;
  win.allStale = true;
  win.caretVisible = false;
  win.wakeQueued.store(false);
  sdl.SDL_StartTextInput();
  win.up = true;
  win.wakeable.store(true);
  return true;
}

void windowShutdown(int) {
  hostAudioShutdown();
  releaseAll();
  if (sdlTtfLoad()) sdl.SDL_Quit();
}

void windowScreenInfo(HostScreenInfo* info) {
  info->cellWidth = win.cellWidth;
  info->cellHeight = win.cellHeight;
  info->ascent = win.ascent;
  info->screenWidth = fallbackScreenWidth;
  info->screenHeight = fallbackScreenHeight;
  SDL_DisplayMode mode{};
  int display = win.window != nullptr ? sdl.SDL_GetWindowDisplayIndex(win.window) : 0;
  if (win.up && sdl.SDL_GetDesktopDisplayMode(display < 0 ? 0 : display, &mode) == 0 && mode.w > 0 && mode.h > 0) {
    info->screenWidth = mode.w;
    info->screenHeight = mode.h;
  }
}

void windowShow(bool visible) {
  if (!win.up || visible == win.visible) return;
  win.visible = visible;
  if (visible) {
    sdl.SDL_ShowWindow(win.window);
    sdl.SDL_RaiseWindow(win.window);
    win.allStale = true;
    present();
  } else {
    sdl.SDL_HideWindow(win.window);
  }
}

void windowTitle(const char* latin1) {
  if (!win.up) return;
  char utf8[titleBytes];
  latin1ToUtf8Text(latin1 != nullptr ? latin1 : "", utf8, sizeof utf8, true);
  sdl.SDL_SetWindowTitle(win.window, utf8);
}

void windowDrawText(int column, int row, const uint8_t* latin1, int count, uint32_t fg, uint32_t bg) {
  if (row < 0 || row >= gridRows) return;
  int first = column < 0 ? 0 : column;
  int end = column + count > gridColumns ? gridColumns : column + count;
  for (int c = first; c < end; ++c) win.cells[row][c] = Cell{latin1[c - column], fg, bg};
  if (first < end) markRow(row);
}

void windowCopyRows(int fromRow, int toRow, int rowCount) {
  if (rowCount <= 0 || fromRow == toRow) return;
  Cell moved[gridRows][gridColumns];
  int firstSource = fromRow < 0 ? 0 : fromRow;
  int endSource = fromRow + rowCount > gridRows ? gridRows : fromRow + rowCount;
  for (int r = firstSource; r < endSource; ++r) std::memcpy(moved[r], win.cells[r], sizeof win.cells[r]);
  for (int r = firstSource; r < endSource; ++r) {
    int target = toRow + (r - fromRow);
    if (target < 0 || target >= gridRows) continue;
    std::memcpy(win.cells[target], moved[r], sizeof win.cells[target]);
    markRow(target);
  }
}

void windowFillCells(int column0, int row0, int column1, int row1, uint32_t bg) {
  if (column0 < 0) column0 = 0;
  if (row0 < 0) row0 = 0;
  if (column1 > gridColumns) column1 = gridColumns;
  if (row1 > gridRows) row1 = gridRows;
  for (int r = row0; r < row1; ++r) {
    for (int c = column0; c < column1; ++c) win.cells[r][c] = Cell{' ', win.cells[r][c].fg, bg};
    if (column0 < column1) markRow(r);
  }
}

void windowCaret(bool visible, int column, int row) {
  column = column < 0 ? 0 : column >= gridColumns ? gridColumns - 1 : column;
  row = row < 0 ? 0 : row >= gridRows ? gridRows - 1 : row;
  if (visible == win.caretVisible && column == win.caretColumn && row == win.caretRow) return;
  if (win.caretVisible) win.rowStale[win.caretRow] = true;
  win.caretVisible = visible;
  win.caretColumn = column;
  win.caretRow = row;
  if (visible) win.rowStale[row] = true;
}

// SDL has no bell: the window asks for attention briefly (the task bar's flash), which a focused
// window does not need.
void windowBell() {
  if (win.up && win.visible) sdl.SDL_FlashWindow(win.window, SDL_FLASH_BRIEFLY);
}

// ---- the message box ----------------------------------------------------------------------------

// The box is drawn by us, in cells of the console's font over the grid: the desktop's own boxes need
// things many desktops lack (the X server's core fonts, a dialog service), and a box that cannot be
// shown would let a fatal error end the program unseen.
constexpr uint32_t boxBackground = 0x00c0c0c0, boxForeground = 0;
constexpr uint32_t captionBackground = 0x00800000, stopCaptionBackground = 0x000000a0;  // blue; red
constexpr uint32_t captionForeground = 0x00ffffff;
constexpr uint32_t buttonBackground = 0, buttonForeground = 0x00ffffff;

// The cells the window shows (it may be made smaller than the grid).
void shownCells(int* columns, int* rows) {
  int width = 0, height = 0;
  sdl.SDL_GetWindowSize(win.window, &width, &height);
  *columns = width / win.cellWidth;
  *rows = height / win.cellHeight;
  *columns = *columns < 1 ? 1 : *columns > gridColumns ? gridColumns : *columns;
  *rows = *rows < 1 ? 1 : *rows > gridRows ? gridRows : *rows;
}

void paintBox(const BoxLayout& box, bool stop) {
  for (auto& row : win.box.covers) {
    for (bool& covered : row) covered = false;
  }
  for (int i = 0; i < box.lineCount && box.top + i < gridRows; ++i) {
    const BoxLine& line = box.lines[i];
    uint32_t fg = boxForeground, bg = boxBackground;
    if (line.kind == BoxLineKind::caption) {
      fg = captionForeground;
      bg = stop ? stopCaptionBackground : captionBackground;
    }
    Cell* row = win.box.cells[box.top + i];
    for (int c = 0; c < box.width; ++c) {
      row[box.left + c] = Cell{' ', fg, bg};
      win.box.covers[box.top + i][box.left + c] = true;
    }
    if (line.kind == BoxLineKind::button) {
      int first = (box.width - boxButtonCells) / 2;
      fg = buttonForeground;
      bg = buttonBackground;
      for (int c = first < 0 ? 0 : first; c < first + boxButtonCells && c < box.width; ++c) {
        row[box.left + c] = Cell{' ', fg, bg};
      }
    }
    for (int k = 0; line.text[k] != 0 && line.textColumn + k < box.width; ++k) {
      row[box.left + line.textColumn + k] = Cell{static_cast<uint8_t>(line.text[k]), fg, bg};
    }
  }
}

// Puts the box up over the cells, and keeps it there while the program draws, until
// windowMessageBoxDone. The keys that answer it reach the platform as any keys do; the caret is not
// shown meanwhile.
bool windowMessageBox(const char* latin1Text, const char* latin1Caption, unsigned type) {
  const bool stop = (type & MB_ICONSTOP) != 0;
  const char* caption = latin1Caption != nullptr && latin1Caption[0] != 0 ? latin1Caption : "Verbia";
  const char* text = latin1Text != nullptr ? latin1Text : "";
  // A stop box ends the program: its text stays on standard error, where a log keeps it.
  if (stop || !win.up) {
    char utf8Caption[titleBytes];
    latin1ToUtf8Text(caption, utf8Caption, sizeof utf8Caption, true);
    latin1ToUtf8Text(text, win.message, messageBytes, true);
    std::fprintf(stderr, "%s: %s\n", utf8Caption, win.message);
  }
  if (!win.up) return false;
  if (!win.box.up) win.box.hideAfter = !win.visible;
  windowShow(true);
  int columns = 0, rows = 0;
  shownCells(&columns, &rows);
  static BoxLayout box;
  layoutMessageBox(caption, text, columns, rows, &box);
  paintBox(box, stop);
  win.box.up = true;
  for (int r = 0; r < gridRows; ++r) markRow(r);
  win.rowStale[win.caretRow] = true;  // the caret goes
  present();
  return true;
}

void windowMessageBoxDone() {
  if (!win.box.up) return;
  win.box.up = false;
  for (int r = 0; r < gridRows; ++r) markRow(r);
  win.rowStale[win.caretRow] = true;
  if (win.box.hideAfter) windowShow(false);
  present();
}

void windowWaitUntil(uint64_t deadlineMs) {
  if (!win.up) return;
  present();
  for (;;) {
    drainEvents();
    present();
    if (platformEventsPending()) return;
    uint64_t now = windowNowMs();
    if (now >= deadlineMs) return;
    uint64_t wait = deadlineMs - now;
    if (wait > longestWaitMs) wait = longestWaitMs;
    SDL_Event event;
    if (sdl.SDL_WaitEventTimeout(&event, static_cast<int>(wait)) == 1) handleEvent(event);
  }
}

bool windowClipboardSet(const char* latin1) {
  if (!win.up) return false;
  latin1ToUtf8Text(latin1 != nullptr ? latin1 : "", win.clipboard, clipboardBytes, true);
  return sdl.SDL_SetClipboardText(win.clipboard) == 0;
}

bool windowClipboardGet(char* latin1, int size) {
  if (!win.up || size <= 0 || sdl.SDL_HasClipboardText() != SDL_TRUE) return false;
  char* utf8 = sdl.SDL_GetClipboardText();
  if (utf8 == nullptr) return false;
  utf8ToLatin1Text(utf8, latin1, size, true, substituteCharacter);
  sdl.SDL_free(utf8);
  return true;
}

// From any thread: one wake event at a time is enough to end the event wait.
void windowWake() {
  if (!win.wakeable.load() || win.wakeQueued.exchange(true)) return;
  SDL_Event event{};
  event.type = win.wakeEvent;
  if (sdl.SDL_PushEvent(&event) != 1) win.wakeQueued.store(false);
}

}  // namespace

const HostBootstrap windowHost = {
    .name = "window",
    .available = windowAvailable,
    .init = windowInit,
    .shutdown = windowShutdown,
    .screenInfo = windowScreenInfo,
    .windowShow = windowShow,
    .windowTitle = windowTitle,
    .drawText = windowDrawText,
    .copyRows = windowCopyRows,
    .fillCells = windowFillCells,
    .caret = windowCaret,
    .bell = windowBell,
    .messageBox = windowMessageBox,
    .nowMs = windowNowMs,
    .waitUntil = windowWaitUntil,
    .timeOfDay = nullptr,  // the platform's: the local time of the real clock
    .clipboardSet = windowClipboardSet,
    .clipboardGet = windowClipboardGet,
    .driveCRoot = nullptr,  // the platform's default, $VERBIA_PREFIX/drive_c
    .fileOpened = nullptr,
    .audioOpen = hostAudioOpen,
    .audioWrite = hostAudioWrite,
    .audioReset = hostAudioReset,
    .audioClose = hostAudioClose,
    .wake = windowWake,
    .messageBoxDone = windowMessageBoxDone,
    .closeKey = 0,  // the window has its close button
};
