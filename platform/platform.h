// The platform calls the subsystems make, under the platform's own names, with our own types.
// Each call keeps the behaviour the subsystems rely on; the comment beside it says which. The calls
// are carried out on the current host (platform/host.h); nothing here names a host.
//
// Handles are small integers; 0 is "none". Texts are Windows Latin-1 (code page 1252) unless a call
// says otherwise; file names handed to the file calls are in the DOS character set (code page 850).
#pragma once
#include <cstddef>
#include <cstdint>

// ---- types -------------------------------------------------------------------------------------
using BOOL = int;
using BYTE = uint8_t;
using WORD = uint16_t;
using DWORD = uint32_t;
using UINT = unsigned int;
using LONG = int32_t;
using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;
using COLORREF = uint32_t;  // 0x00BBGGRR

using HANDLE = uint32_t;
using HWND = HANDLE;
using HDC = HANDLE;
using HINSTANCE = HANDLE;
using HMENU = HANDLE;
using HICON = HANDLE;
using HCURSOR = HANDLE;
using HGDIOBJ = HANDLE;
using HBRUSH = HANDLE;
using HFONT = HANDLE;
using HGLOBAL = HANDLE;
using HWAVEOUT = HANDLE;
using HFILE = int;

constexpr BOOL TRUE = 1;
constexpr BOOL FALSE = 0;

constexpr COLORREF RGB(BYTE r, BYTE g, BYTE b) {
  return static_cast<COLORREF>(r) | (static_cast<COLORREF>(g) << 8) | (static_cast<COLORREF>(b) << 16);
}

struct POINT {
  int x, y;
};
struct RECT {
  int left, top, right, bottom;
};

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);

struct MSG {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD time;
  POINT pt;
};

struct WNDCLASS {
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;
  const char* lpszMenuName;
  const char* lpszClassName;
};

struct PAINTSTRUCT {
  HDC hdc;
  BOOL fErase;
  RECT rcPaint;
};

struct TEXTMETRIC {
  int tmHeight, tmAscent, tmDescent, tmInternalLeading, tmExternalLeading;
  int tmAveCharWidth, tmMaxCharWidth;
};

struct CREATESTRUCT {  // WM_CREATE's lParam points to one
  void* lpCreateParams;
  HINSTANCE hInstance;
  HMENU hMenu;
  HWND hwndParent;
  int cy, cx, y, x;
  DWORD style;
  const char* lpszName;
  const char* lpszClass;
};

struct MINMAXINFO {
  POINT ptReserved, ptMaxSize, ptMaxPosition, ptMinTrackSize, ptMaxTrackSize;
};

// ---- messages and constants ---------------------------------------------------------------------
constexpr UINT WM_NULL = 0x0000, WM_CREATE = 0x0001, WM_DESTROY = 0x0002, WM_MOVE = 0x0003, WM_SIZE = 0x0005,
               WM_ACTIVATE = 0x0006, WM_SETFOCUS = 0x0007, WM_KILLFOCUS = 0x0008, WM_PAINT = 0x000F, WM_CLOSE = 0x0010,
               WM_QUIT = 0x0012, WM_ERASEBKGND = 0x0014, WM_GETMINMAXINFO = 0x0024, WM_KEYDOWN = 0x0100,
               WM_KEYUP = 0x0101, WM_CHAR = 0x0102, WM_SYSKEYDOWN = 0x0104, WM_SYSKEYUP = 0x0105, WM_SYSCHAR = 0x0106,
               WM_SYSCOMMAND = 0x0112, WM_TIMER = 0x0113, WM_USER = 0x0400, WM_NCDESTROY = 0x0082;
constexpr UINT MM_WOM_OPEN = 0x3BB, MM_WOM_CLOSE = 0x3BC, MM_WOM_DONE = 0x3BD;

constexpr UINT PM_NOREMOVE = 0, PM_REMOVE = 1;
constexpr UINT SC_CLOSE = 0xF060;
constexpr UINT MF_BYCOMMAND = 0x0000, MF_ENABLED = 0x0000, MF_GRAYED = 0x0001, MF_DISABLED = 0x0002;

constexpr UINT CS_VREDRAW = 0x0001, CS_HREDRAW = 0x0002;
constexpr DWORD WS_OVERLAPPEDWINDOW = 0x00CF0000;
constexpr int CW_USEDEFAULT = -32768;
constexpr int SW_HIDE = 0, SW_SHOWNORMAL = 1, SW_SHOW = 5;

constexpr int SM_CXSCREEN = 0, SM_CYSCREEN = 1, SM_CYCAPTION = 4, SM_CXFRAME = 32, SM_CYFRAME = 33;
constexpr int BLACK_BRUSH = 4, ANSI_FIXED_FONT = 11, SYSTEM_FONT = 13, SYSTEM_FIXED_FONT = 16;
constexpr DWORD SRCCOPY = 0x00CC0020, PATCOPY = 0x00F00021;
constexpr int IDI_APPLICATION = 32512, IDC_ARROW = 32512;

constexpr UINT MB_OK = 0x0000, MB_ICONSTOP = 0x0010, MB_ICONHAND = 0x0010, MB_TASKMODAL = 0x2000;
constexpr UINT IDOK = 1;

constexpr int VK_CANCEL = 0x03, VK_BACK = 0x08, VK_TAB = 0x09, VK_RETURN = 0x0D, VK_SHIFT = 0x10, VK_CONTROL = 0x11,
              VK_MENU = 0x12, VK_PAUSE = 0x13, VK_ESCAPE = 0x1B, VK_SPACE = 0x20, VK_PRIOR = 0x21, VK_NEXT = 0x22,
              VK_END = 0x23, VK_HOME = 0x24, VK_LEFT = 0x25, VK_UP = 0x26, VK_RIGHT = 0x27, VK_DOWN = 0x28,
              VK_INSERT = 0x2D, VK_DELETE = 0x2E, VK_F1 = 0x70, VK_F2 = 0x71, VK_F3 = 0x72, VK_F4 = 0x73, VK_F5 = 0x74,
              VK_F6 = 0x75, VK_F7 = 0x76, VK_F8 = 0x77, VK_F9 = 0x78, VK_F10 = 0x79, VK_F11 = 0x7A, VK_F12 = 0x7B;
// A key that typed a character the keyboard's code page lacks (an emoji, a letter beyond Latin-1): it
// comes without a character of its own.
constexpr int VK_PACKET = 0xE7;

constexpr UINT GMEM_FIXED = 0x0000, GMEM_MOVEABLE = 0x0002, GMEM_ZEROINIT = 0x0040, GMEM_SHARE = 0x2000;
constexpr UINT CF_TEXT = 1;

// ---- for tests -----------------------------------------------------------------------------------
// Back to the state at start: no windows (destroyed without messages), empty queue, no timers, wave
// device closed, clipboard closed, files closed, drives and directories as at start. Window classes stay
// registered and global memory stays allocated (module state elsewhere may hold it); the host is kept.
void platformResetForTest();
// The lock count of a global block (0 for a bad handle).
int platformGlobalLockCount(HGLOBAL mem);

// ---- program instance --------------------------------------------------------------------------
HINSTANCE platformInstance();      // this program's instance handle
HINSTANCE platformPrevInstance();  // always 0: one instance per process
int platformCmdShow();             // the show command the program was started with
// Ends the process with the exit code after the host has put its screen and sound back as it found
// them. Only the program end of common/ calls it.
[[noreturn]] void platformExitProcess(int exitCode);
// The character of the key that stands for the window's Close on this host, for a window that has no
// close button the user can see (Ctrl+Q, 17, in a terminal); 0 where the window closes as windows do.
uint8_t platformCloseKey();

// ---- windows and messages (USER) ------------------------------------------------------------------
WORD RegisterClass(const WNDCLASS* wc);
HWND CreateWindow(const char* className, const char* title, DWORD style, int x, int y, int width, int height,
                  HWND parent, HMENU menu, HINSTANCE instance, void* param);
BOOL ShowWindow(HWND hwnd, int cmdShow);
void UpdateWindow(HWND hwnd);   // sends WM_PAINT at once when the invalid region is not empty
BOOL DestroyWindow(HWND hwnd);  // sends WM_DESTROY
LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);  // Alt+F4 and SC_CLOSE close
BOOL GetMessage(MSG* msg, HWND hwnd, UINT first, UINT last);               // 0 on WM_QUIT
// Posted and input messages first, then WM_QUIT, WM_PAINT, WM_TIMER. When nothing waits it yields to the
// host clock for about 1 ms before returning FALSE, so a polling loop does not spin a core.
BOOL PeekMessage(MSG* msg, HWND hwnd, UINT first, UINT last, UINT removeFlags);
BOOL TranslateMessage(const MSG* msg);  // posts WM_CHAR / WM_SYSCHAR after a key-down
LRESULT DispatchMessage(const MSG* msg);
LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
void WaitMessage();  // sleeps until a message (or a due timer) is there
void PostQuitMessage(int exitCode);
UINT SetTimer(HWND hwnd, UINT id, UINT elapseMs, void* timerProc);  // 0 when no timer can be had
BOOL KillTimer(HWND hwnd, UINT id);
void InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase);  // rect null: the whole client area
HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps);
void EndPaint(HWND hwnd, const PAINTSTRUCT* ps);
HDC GetDC(HWND hwnd);  // hwnd 0: the screen
int ReleaseDC(HWND hwnd, HDC hdc);
int GetSystemMetrics(int index);
HWND GetActiveWindow();
HWND GetFocus();
void GetWindowRect(HWND hwnd, RECT* rect);
void GetClientRect(HWND hwnd, RECT* rect);
void CreateCaret(HWND hwnd, HANDLE bitmap, int width, int height);
void SetCaretPos(int x, int y);
void ShowCaret(HWND hwnd);
void HideCaret(HWND hwnd);
void DestroyCaret();
void MessageBeep(UINT type);
void SetWindowText(HWND hwnd, const char* text);
HMENU GetSystemMenu(HWND hwnd, BOOL revert);
BOOL EnableMenuItem(HMENU menu, UINT id, UINT flags);
int16_t GetKeyState(int virtualKey);  // negative while down, as of the message last taken
HICON LoadIcon(HINSTANCE instance, int id);
HCURSOR LoadCursor(HINSTANCE instance, int id);
// Shows the box over the program's window and returns once the user has acknowledged it (Enter, or the
// window closed: the quit message then stays posted); at once where the host can only report it (no
// screen). Keys typed before the box appeared answer nothing; nothing typed while it is up reaches the
// program. While it waits, the program's other messages (paint, timers, the wave device's notices) are
// dispatched as usual. A voice, when one is installed, speaks it and does the waiting.
int MessageBox(HWND owner, const char* text, const char* caption, UINT type);
// Our own: speaks a message box that is up and returns once the user has acknowledged it; false when it
// cannot (MessageBox then waits by itself). Installed by the speech front end; null uninstalls.
using MessageBoxVoice = bool (*)(const char* text, const char* caption, UINT type);
void installMessageBoxVoice(MessageBoxVoice voice);
// Formats with %s, %d, %u, %x, %X, %c and %% (flags '-' and '0', a width, a precision for %s) from
// args, an array of pointer-sized slots read in turn: a const char* for %s, an intptr_t for the others.
// Returns the number of characters stored (at most 1023; the buffer must hold 1024 bytes, as on the
// platform).
int wvsprintf(char* buffer, const char* format, const void* args);

// ---- clipboard -----------------------------------------------------------------------------------
BOOL OpenClipboard(HWND hwnd);
BOOL EmptyClipboard();
HANDLE SetClipboardData(UINT format, HANDLE data);  // takes ownership of the global block
HANDLE GetClipboardData(UINT format);               // 0 when there is no data of that format
BOOL CloseClipboard();

// ---- drawing (GDI) -------------------------------------------------------------------------------
HGDIOBJ GetStockObject(int index);
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object);
BOOL DeleteObject(HGDIOBJ object);
HBRUSH CreateSolidBrush(COLORREF colour);
COLORREF SetTextColor(HDC hdc, COLORREF colour);
COLORREF SetBkColor(HDC hdc, COLORREF colour);
BOOL TextOut(HDC hdc, int x, int y, const char* text, int count);  // opaque background, top-left
BOOL GetTextMetrics(HDC hdc, TEXTMETRIC* tm);
BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int sx, int sy, DWORD rop);
BOOL PatBlt(HDC hdc, int x, int y, int width, int height, DWORD rop);

// ---- global memory (KERNEL) ----------------------------------------------------------------------
HGLOBAL GlobalAlloc(UINT flags, DWORD bytes);  // 0 when the memory cannot be had
void* GlobalLock(HGLOBAL mem);
BOOL GlobalUnlock(HGLOBAL mem);   // TRUE while the block is still locked
HGLOBAL GlobalFree(HGLOBAL mem);  // 0 on success
DWORD GlobalSize(HGLOBAL mem);

// ---- settings, module, character sets ------------------------------------------------------------
// Reads a profile string: sections and keys without regard to case, blanks trimmed, the first of
// duplicates wins, ';' comment lines, matching quotes stripped; a bare file name means the Windows
// directory (C:\WINDOWS). Returns the characters stored (at most size - 1).
int GetPrivateProfileString(const char* section, const char* key, const char* defaultValue, char* buffer, int size,
                            const char* fileName);
int GetModuleFileName(HINSTANCE instance, char* buffer, int size);  // the program's DOS path (OEM)
void OemToAnsi(const char* oem, char* ansi);                        // code page 850 -> 1252, in place allowed
void AnsiToOem(const char* ansi, char* oem);                        // code page 1252 -> 850, in place allowed
uint8_t oemToAnsiChar(uint8_t c);  // one character, with the best fits of platform/README.md
uint8_t ansiToOemChar(uint8_t c);

// ---- files (KERNEL and DOS services) -------------------------------------------------------------
// Names are DOS paths in code page 850: a drive letter, backslashes, case-insensitive. C: is the user's
// data folder's drive_c, Z: the host's root. Relative names are taken against the current drive and
// its current directory. A file to create is the one of exactly that name: only its folders are
// looked up without regard to case.
constexpr HFILE HFILE_ERROR = -1;
constexpr int OF_READ = 0, OF_WRITE = 1, OF_READWRITE = 2;
HFILE _lopen(const char* path, int mode);         // regular files only; a FIFO is refused, not waited on
HFILE _lcreat(const char* path, int attributes);  // creates, or empties an existing file; or a character device
// What _lcreat would do with the name, found out without emptying anything. createReplaces: a file of
// that name is there, now open for writing in *file, unemptied; createWritesDevice: the same for a
// character device (/dev/null); createMakes: there is none, and one can be made (tried by making it
// and removing it at once, so that nothing is left); createFails: none of these (a missing folder, a
// folder or FIFO of that name, a link in the last place on C:, no right to write).
constexpr int createFails = 0, createMakes = 1, createReplaces = 2, createWritesDevice = 3;
int platformPrepareCreate(const char* path, HFILE* file);
UINT _lread(HFILE file, void* buffer, UINT count);  // bytes read; (UINT)HFILE_ERROR on error
UINT _lwrite(HFILE file, const void* buffer, UINT count);
LONG _llseek(HFILE file, LONG offset, int origin);  // origin 0 start, 1 current, 2 end; -1 on error
HFILE _lclose(HFILE file);                          // 0, or HFILE_ERROR
// The standard input and output of the process, for the empty file name.
constexpr HFILE standardInputFile = 0;
constexpr HFILE standardOutputFile = 1;

int dosGetDrive();                                                      // current drive, 0 = A:
int dosSetDrive(int drive);                                             // 0 on success
int dosGetCurrentDir(int drive, char* buffer, int size);                // drive 0 = current, 1 = A:; "\PATH" form
int dosChangeDir(const char* path);                                     // 0 on success, else a DOS error number
void dosGetTime(int* hour, int* minute, int* second, int* hundredths);  // the host's time of day

// The DOS path (code page 850) that names a host path (UTF-8, absolute or relative to the process's
// folder): "C:\..." inside the data folder's drive_c, else "Z:\...". A character 850 lacks becomes '?',
// which the file calls match against exactly such a character. False when it does not fit in size.
bool platformDosPathFromHost(const char* utf8HostPath, char* dosPath, int size);
// The host path (UTF-8) a DOS path names, after the lookup without regard to case; false when the
// name is malformed, on no drive, climbs above a root, or a folder on the way is missing.
bool platformHostPathFromDos(const char* dosPath, char* utf8HostPath, int size);
// Do two open files name one and the same file on the host (same device and inode)? False when either
// handle is not open.
bool platformSameFile(HFILE a, HFILE b);

// ---- wave output (MMSYSTEM) ----------------------------------------------------------------------
constexpr UINT WAVE_MAPPER = static_cast<UINT>(-1);
constexpr DWORD CALLBACK_NULL = 0x00000000, CALLBACK_WINDOW = 0x00010000, CALLBACK_TYPEMASK = 0x00070000,
                WAVE_FORMAT_QUERY = 0x0001, WAVE_ALLOWSYNC = 0x0002;
constexpr DWORD WHDR_DONE = 0x01, WHDR_PREPARED = 0x02, WHDR_BEGINLOOP = 0x04, WHDR_ENDLOOP = 0x08, WHDR_INQUEUE = 0x10;
constexpr UINT MMSYSERR_NOERROR = 0, MMSYSERR_ERROR = 1, MMSYSERR_BADDEVICEID = 2, MMSYSERR_NOTENABLED = 3,
               MMSYSERR_ALLOCATED = 4, MMSYSERR_INVALHANDLE = 5, MMSYSERR_NODRIVER = 6, MMSYSERR_NOMEM = 7,
               MMSYSERR_INVALFLAG = 10, MMSYSERR_INVALPARAM = 11, WAVERR_BADFORMAT = 32, WAVERR_STILLPLAYING = 33,
               WAVERR_UNPREPARED = 34;
constexpr WORD WAVE_FORMAT_PCM = 1;

struct WAVEFORMAT {
  WORD wFormatTag;
  WORD nChannels;
  DWORD nSamplesPerSec;
  DWORD nAvgBytesPerSec;
  WORD nBlockAlign;
};
struct PCMWAVEFORMAT {
  WAVEFORMAT wf;
  WORD wBitsPerSample;
};
struct WAVEHDR {
  char* lpData;
  DWORD dwBufferLength;
  DWORD dwBytesRecorded;
  uintptr_t dwUser;
  DWORD dwFlags;
  DWORD dwLoops;
  WAVEHDR* lpNext;
  uintptr_t reserved;
};

// One device open at a time (MMSYSERR_ALLOCATED); MMSYSERR_NODRIVER when the host has no sound device.
// format points to a PCMWAVEFORMAT. With CALLBACK_WINDOW, callback is the window that gets MM_WOM_DONE
// (wParam the device, lParam the header) once per written block, in the order written.
UINT waveOutOpen(HWAVEOUT* handle, UINT deviceId, const WAVEFORMAT* format, uintptr_t callback, uintptr_t instance,
                 DWORD flags);
// size is sizeof(WAVEHDR). Prepare sets PREPARED; write adds INQUEUE; the done notice leaves
// DONE|PREPARED. Unpreparing or closing while a block is queued gives WAVERR_STILLPLAYING.
UINT waveOutPrepareHeader(HWAVEOUT handle, WAVEHDR* header, UINT size);
UINT waveOutWrite(HWAVEOUT handle, WAVEHDR* header, UINT size);
UINT waveOutUnprepareHeader(HWAVEOUT handle, WAVEHDR* header, UINT size);
// Returns every queued block at once (each marked DONE and given its notice), so close can follow.
UINT waveOutReset(HWAVEOUT handle);
UINT waveOutClose(HWAVEOUT handle);
