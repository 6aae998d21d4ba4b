// Drawing on the host's character cells. The console draws with the fixed font at pixel positions that
// are multiples of the cell size; they become cells here. Only visible windows reach the host.
#include "platform/internal.h"

namespace {

// Device contexts and brushes live in two fixed tables, and a handle is a slot's index plus a
// base, so a handle's range tells its kind: contexts from 0xD001, brushes from 0xE000, stock
// objects from 0xF000. Drawing calls look up the context, turn pixels into cells, clip to the 80
// by 25 screen and pass the rest to the host. A slot stays taken until ReleaseDC or DeleteObject
// frees it, so callers must pair their calls.
constexpr int maxDCs = 16;
constexpr int maxBrushes = 64;
constexpr HGDIOBJ stockBase = 0xF000, brushBase = 0xE000;
constexpr HDC dcBase = 0xD000;
constexpr int stockCount = 18;
constexpr int WHITE_BRUSH = 0, NULL_BRUSH = 5;
constexpr DWORD BLACKNESS = 0x00000042, WHITENESS = 0x00FF0062;
constexpr int screenColumns = 80, screenRows = 25;

struct DeviceContext {
  bool used;
  HWND hwnd;
  COLORREF text, background;
  HGDIOBJ font, brush;
};

struct Brush {
  bool used;
  COLORREF colour;
};

}  // namespace

// Static storage starts as zeros, so every slot begins with used false.
static struct {
  DeviceContext dcs[maxDCs];
  Brush brushes[maxBrushes];
} gdi;

// The 1 taken off matches the 1 GetDC adds: slot 0 is 0xD001. A handle of 0 gives a negative index
// and so no context.
static DeviceContext* dcOf(HDC hdc) {
  int i = static_cast<int>(hdc) - static_cast<int>(dcBase) - 1;
  if (i < 0 || i >= maxDCs || !gdi.dcs[i].used) return nullptr;
  return &gdi.dcs[i];
}

static bool isStockBrush(HGDIOBJ o) { return o >= stockBase && o <= stockBase + NULL_BRUSH; }
static bool isStockFont(HGDIOBJ o) { return o >= stockBase + 10 && o < stockBase + stockCount; }
static Brush* brushOf(HGDIOBJ o) {
  int i = static_cast<int>(o) - static_cast<int>(brushBase);
  if (i < 0 || i >= maxBrushes || !gdi.brushes[i].used) return nullptr;
  return &gdi.brushes[i];
}

// The colour a brush paints with; false for the null brush and for what is no brush.
static bool brushColour(HGDIOBJ o, COLORREF* colour) {
  static constexpr COLORREF stock[5] = {RGB(255, 255, 255), RGB(192, 192, 192), RGB(128, 128, 128), RGB(64, 64, 64),
                                        RGB(0, 0, 0)};
  if (isStockBrush(o)) {
    // Must come before the lookup: the null brush has index 5 and the table ends at 4.
    if (o == stockBase + NULL_BRUSH) return false;
    *colour = stock[o - stockBase];
    return true;
  }
  if (Brush* b = brushOf(o)) {
    *colour = b->colour;
    return true;
  }
  return false;
}

static HostScreenInfo cells() {
  HostScreenInfo info{};
  host().screenInfo(&info);
  // Callers divide by these sizes, so neither may stay zero or negative.
  if (info.cellWidth <= 0) info.cellWidth = 8;
  if (info.cellHeight <= 0) info.cellHeight = 16;
  return info;
}

// Plain division rounds towards zero and would put pixel -1 in column 0; here -1 over 8 gives -1.
// The divisor must be positive.
static int floorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
// Rounds up by negating twice: 17 over 16 becomes floorDiv(-17, 16) = -2, hence 2.
static int ceilDiv(int a, int b) { return -floorDiv(-a, b); }

// Drawing reaches the host only for a visible window (or the screen's own context).
static bool drawable(const DeviceContext& dc) { return dc.hwnd == 0 || windowShown(dc.hwnd); }

// Each context starts with fresh defaults, whatever the slot held before. 0 means an unknown
// window or a full table.
HDC GetDC(HWND hwnd) {
  if (hwnd != 0 && !windowExists(hwnd)) return 0;
  for (int i = 0; i < maxDCs; ++i) {
    DeviceContext& dc = gdi.dcs[i];
    if (dc.used) continue;
    dc = DeviceContext{true, hwnd, RGB(0, 0, 0), RGB(255, 255, 255), stockBase + SYSTEM_FONT, stockBase + WHITE_BRUSH};
    return dcBase + 1 + static_cast<HDC>(i);
  }
  return 0;
}

int ReleaseDC(HWND, HDC hdc) {
  DeviceContext* dc = dcOf(hdc);
  if (dc == nullptr) return 0;
  *dc = DeviceContext{};
  return 1;
}

HGDIOBJ GetStockObject(int index) {
  if (index < 0 || index >= stockCount) return 0;
  return stockBase + static_cast<HGDIOBJ>(index);
}

// Returns the object replaced, so that a caller can select it back; 0 means nothing was changed.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object) {
  DeviceContext* dc = dcOf(hdc);
  if (dc == nullptr) return 0;
  HGDIOBJ previous;
  if (isStockFont(object)) {
    previous = dc->font;
    dc->font = object;
  } else if (isStockBrush(object) || brushOf(object) != nullptr) {
    previous = dc->brush;
    dc->brush = object;
  } else {
    return 0;
  }
  return previous;
}

BOOL DeleteObject(HGDIOBJ object) {
  if (object >= stockBase && object < stockBase + stockCount) return TRUE;  // stock objects stay
  Brush* b = brushOf(object);
  if (b == nullptr) return FALSE;
  *b = Brush{};
  return TRUE;
}

HBRUSH CreateSolidBrush(COLORREF colour) {
  for (int i = 0; i < maxBrushes; ++i) {
    if (gdi.brushes[i].used) continue;
    // The top byte is dropped, leaving the three colour components.
    gdi.brushes[i] = Brush{true, colour & 0x00FFFFFF};
    return brushBase + static_cast<HBRUSH>(i);
  }
  return 0;
}

// A result of 0 is ambiguous: a bad handle, or black as the previous colour.
COLORREF SetTextColor(HDC hdc, COLORREF colour) {
  DeviceContext* dc = dcOf(hdc);
  if (dc == nullptr) return 0;
  COLORREF previous = dc->text;
  dc->text = colour & 0x00FFFFFF;
  return previous;
}

COLORREF SetBkColor(HDC hdc, COLORREF colour) {
  DeviceContext* dc = dcOf(hdc);
  if (dc == nullptr) return 0;
  COLORREF previous = dc->background;
  dc->background = colour & 0x00FFFFFF;
  return previous;
}

// One byte fills one cell. Text wholly off the screen, or for a hidden window, still counts as
// success.
BOOL TextOut(HDC hdc, int x, int y, const char* text, int count) {
  noteActivity();
  DeviceContext* dc = dcOf(hdc);
  if (dc == nullptr || count < 0 || (text == nullptr && count > 0)) return FALSE;
  if (!drawable(*dc)) return TRUE;
  HostScreenInfo info = cells();
  int column = floorDiv(x, info.cellWidth);
  int row = floorDiv(y, info.cellHeight);
  if (row < 0 || row >= screenRows) return TRUE;
  // Characters left of the screen are skipped: x = -20 with 8-pixel cells is column -3, so a text
  // of 10 starts at its fourth character in column 0 and draws 7.
  int skip = column < 0 ? -column : 0;
  if (skip >= count) return TRUE;
  column += skip;
  int n = count - skip;
  if (column + n > screenColumns) n = screenColumns - column;
  if (n <= 0) return TRUE;
  host().drawText(column, row, reinterpret_cast<const uint8_t*>(text) + skip, n, dc->text, dc->background);
  return TRUE;
}

BOOL GetTextMetrics(HDC hdc, TEXTMETRIC* tm) {
  if (tm == nullptr || (hdc != 0 && dcOf(hdc) == nullptr)) return FALSE;
  HostScreenInfo info = cells();
  // An ascent outside the cell is replaced by three quarters of its height, 12 of 16, so ascent
  // and descent always add up to the cell height.
  int ascent = info.ascent > 0 && info.ascent < info.cellHeight ? info.ascent : info.cellHeight * 3 / 4;
  *tm = TEXTMETRIC{info.cellHeight, ascent, info.cellHeight - ascent, 0, 0, info.cellWidth, info.cellWidth};
  return TRUE;
}

BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int sx, int sy, DWORD rop) {
  noteActivity();
  DeviceContext* d = dcOf(dest);
  DeviceContext* s = dcOf(source);
  if (d == nullptr || s == nullptr || rop != SRCCOPY) return FALSE;
  if (!drawable(*d)) return TRUE;
  (void)x;
  (void)sx;
  (void)width;
  // Whole rows only: the slow scroll copies the client one row up.
  HostScreenInfo info = cells();
  int from = floorDiv(sy, info.cellHeight);
  int to = floorDiv(y, info.cellHeight);
  int rows = ceilDiv(height, info.cellHeight);
  // Rows cut at the top must move source and destination together, or the copy would shift: from
  // -2 and to 0 become 0 and 2, with two rows fewer.
  if (from < 0) {
    rows += from;
    to -= from;
    from = 0;
  }
  if (to < 0) {
    rows += to;
    from -= to;
    to = 0;
  }
  // Cutting at the bottom only shortens the copy. A scroll with sy 16, y 0 and height 384 in
  // 16-pixel cells copies 24 rows from row 1 to row 0.
  if (from + rows > screenRows) rows = screenRows - from;
  if (to + rows > screenRows) rows = screenRows - to;
  if (rows > 0) host().copyRows(from, to, rows);
  return TRUE;
}

// Rounds outwards to whole cells, with c1 and r1 exclusive: x 4 and width 8 in 8-pixel cells touch
// columns 0 and 1, and both are filled whole.
static void fillPixels(int x, int y, int width, int height, COLORREF colour) {
  HostScreenInfo info = cells();
  int c0 = floorDiv(x, info.cellWidth), c1 = ceilDiv(x + width, info.cellWidth);
  int r0 = floorDiv(y, info.cellHeight), r1 = ceilDiv(y + height, info.cellHeight);
  if (c0 < 0) c0 = 0;
  if (r0 < 0) r0 = 0;
  if (c1 > screenColumns) c1 = screenColumns;
  if (r1 > screenRows) r1 = screenRows;
  if (c0 < c1 && r0 < r1) host().fillCells(c0, r0, c1, r1, colour);
}

BOOL PatBlt(HDC hdc, int x, int y, int width, int height, DWORD rop) {
  noteActivity();
  DeviceContext* dc = dcOf(hdc);
  if (dc == nullptr) return FALSE;
  COLORREF colour;
  if (rop == PATCOPY) {
    // The null brush paints nothing, which is a success.
    if (!brushColour(dc->brush, &colour)) return TRUE;
  } else if (rop == BLACKNESS) {
    colour = RGB(0, 0, 0);
  } else if (rop == WHITENESS) {
    colour = RGB(255, 255, 255);
  } else {
    return FALSE;
  }
  // Visibility is tested last, so an unsupported operation fails for a hidden window too.
  if (drawable(*dc)) fillPixels(x, y, width, height, colour);
  return TRUE;
}

// Needs no device context, so it works even when all slots are taken.
void eraseWindowBackground(HWND hwnd, HBRUSH brush) {
  COLORREF colour;
  if (!brushColour(brush, &colour) || !windowShown(hwnd)) return;
  RECT r;
  GetClientRect(hwnd, &r);
  fillPixels(0, 0, r.right, r.bottom, colour);
}

void resetGdiForTest() {
  for (DeviceContext& dc : gdi.dcs) dc = DeviceContext{};
  for (Brush& b : gdi.brushes) b = Brush{};
}
