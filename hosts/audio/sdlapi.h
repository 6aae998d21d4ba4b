// SDL2 and SDL_ttf, loaded with dlopen on first use instead of linked: Debian's libSDL2 brings some
// sixty shared libraries (X11, Wayland, the sound servers, ...) whose loading costs every start of
// every program, also on the hosts that never open a device or a window. The SDL headers are used for
// the types and constants only; every call goes through the table `sdl`, filled by sdlLoad().
//
// Thread-safety: the loads are made on the program's thread (the first audio open, the window host's
// start), and SDL's own threads (the audio callback, the event thread) only exist after a load has
// succeeded, so plain flags guard the loads and the filled table is only read afterwards.
#pragma once
#include <SDL2/SDL.h>
#if __has_include(<SDL2/SDL_ttf.h>)
#include <SDL2/SDL_ttf.h>
#define VERBIA_SDL_HAVE_TTF 1
#endif

constexpr const char* sdlLibraryName = "libSDL2-2.0.so.0";
constexpr const char* sdlTtfLibraryName = "libSDL2_ttf-2.0.so.0";

// The SDL2 functions the hosts call; each pointer has the type of the header's declaration.
// clang-format off
#define VERBIA_SDL_FUNCTIONS(X)                                                                     \
  X(SDL_SetHint) X(SDL_InitSubSystem) X(SDL_QuitSubSystem) X(SDL_WasInit) X(SDL_Quit)              \
  X(SDL_GetError) X(SDL_free)                                                                       \
  /* sound */                                                                                       \
  X(SDL_OpenAudioDevice) X(SDL_CloseAudioDevice) X(SDL_PauseAudioDevice)                           \
  X(SDL_GetCurrentAudioDriver)                                                                      \
  /* the window and its picture */                                                                  \
  X(SDL_CreateWindow) X(SDL_DestroyWindow) X(SDL_ShowWindow) X(SDL_HideWindow) X(SDL_RaiseWindow)  \
  X(SDL_SetWindowTitle) X(SDL_SetWindowMinimumSize) X(SDL_SetWindowMaximumSize)                    \
  X(SDL_GetWindowDisplayIndex) X(SDL_GetDesktopDisplayMode) X(SDL_FlashWindow)                      \
  X(SDL_GetWindowSurface) X(SDL_UpdateWindowSurface) X(SDL_UpdateWindowSurfaceRects)               \
  X(SDL_CreateRGBSurfaceWithFormat) X(SDL_ConvertSurfaceFormat) X(SDL_FreeSurface)                 \
  X(SDL_LockSurface) X(SDL_UnlockSurface) X(SDL_FillRect) X(SDL_UpperBlit) X(SDL_IntersectRect)    \
  X(SDL_MapRGB) X(SDL_GetRGB) X(SDL_GetWindowSize)                                                  \
  /* events, keys, the clipboard */                                                                 \
  X(SDL_PollEvent) X(SDL_WaitEventTimeout) X(SDL_PeepEvents) X(SDL_PushEvent) X(SDL_RegisterEvents) \
  X(SDL_StartTextInput) X(SDL_GetModState)                                                          \
  X(SDL_SetClipboardText) X(SDL_GetClipboardText) X(SDL_HasClipboardText)
// clang-format on

// The SDL_ttf functions of the window host.
// clang-format off
#define VERBIA_SDL_TTF_FUNCTIONS(X)                                                                 \
  X(TTF_Init) X(TTF_Quit) X(TTF_WasInit) X(TTF_OpenFont) X(TTF_CloseFont) X(TTF_SetFontKerning)    \
  X(TTF_FontHeight) X(TTF_FontLineSkip) X(TTF_FontAscent) X(TTF_GlyphMetrics32)                    \
  X(TTF_GlyphIsProvided32) X(TTF_RenderGlyph32_Blended)
// clang-format on

#define VERBIA_SDL_POINTER(name) decltype(&::name) name = nullptr;
struct SdlApi {
  VERBIA_SDL_FUNCTIONS(VERBIA_SDL_POINTER)
#ifdef VERBIA_SDL_HAVE_TTF
  VERBIA_SDL_TTF_FUNCTIONS(VERBIA_SDL_POINTER)
#endif
};
#undef VERBIA_SDL_POINTER

// The table: the SDL2 entries are set once sdlLoad() has returned true, the SDL_ttf ones once
// sdlTtfLoad() has. Call through it only after that.
extern const SdlApi& sdl;

// Loads libSDL2 and every SDL2 entry of the table, on the first call; later calls give the first
// one's result. On failure (no library, or one lacking a function) one line on standard error says
// so, once, and nothing of the library is kept.
bool sdlLoad();
#ifdef VERBIA_SDL_HAVE_TTF
// sdlLoad(), then libSDL2_ttf and its entries, the same way.
bool sdlTtfLoad();
#endif
