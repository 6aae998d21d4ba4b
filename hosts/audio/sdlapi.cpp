#include "hosts/audio/sdlapi.h"

#include <dlfcn.h>

#include <cstdio>

namespace {

struct LoaderState {
  SdlApi api;
  bool sdlTried = false, sdlUp = false;
  bool ttfTried = false, ttfUp = false;
};

// The libraries are never closed: SDL's threads may run until the process ends.
LoaderState loader;

template <typename Function>
bool resolve(void* library, const char* libraryName, const char* name, Function* slot) {
  void* symbol = dlsym(library, name);
  if (symbol == nullptr) {
    std::fprintf(stderr, "verbia: %s lacks the function %s", libraryName, name);
    return false;
  }
  *slot = reinterpret_cast<Function>(symbol);
  return true;
}

// Opens the library; false with the reason begun on standard error (the caller ends the line).
void* openLibrary(const char* name) {
  void* library = dlopen(name, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    const char* why = dlerror();
    std::fprintf(stderr, "verbia: %s cannot be loaded (%s)", name, why != nullptr ? why : "no reason given");
  }
  return library;
}

}  // namespace

const SdlApi& sdl = loader.api;

#define VERBIA_SDL_RESOLVE(name) ok = ok && resolve(library, sdlLibraryName, #name, &loader.api.name);

bool sdlLoad() {
  if (loader.sdlTried) return loader.sdlUp;
  loader.sdlTried = true;
  void* library = openLibrary(sdlLibraryName);
  bool ok = library != nullptr;
  VERBIA_SDL_FUNCTIONS(VERBIA_SDL_RESOLVE)
  if (!ok) {
    std::fprintf(stderr, "; no sound and no window (Debian: libsdl2-2.0-0)\n");
    if (library != nullptr) dlclose(library);
    loader.api = SdlApi{};
    return false;
  }
  // Before any part of SDL starts: its audio and video start-up would otherwise catch SIGINT and
  // SIGTERM and turn them into a quit event nobody reads, and the program could no longer be ended.
  // Signals keep the effect each host gives them (the terminal's restore, or the default).
  loader.api.SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  loader.sdlUp = true;
  return true;
}
#undef VERBIA_SDL_RESOLVE

#ifdef VERBIA_SDL_HAVE_TTF
#define VERBIA_SDL_RESOLVE(name) ok = ok && resolve(library, sdlTtfLibraryName, #name, &loader.api.name);

bool sdlTtfLoad() {
  if (!sdlLoad()) return false;
  if (loader.ttfTried) return loader.ttfUp;
  loader.ttfTried = true;
  void* library = openLibrary(sdlTtfLibraryName);
  bool ok = library != nullptr;
  VERBIA_SDL_TTF_FUNCTIONS(VERBIA_SDL_RESOLVE)
  if (!ok) {
    std::fprintf(stderr, "; no window (Debian: libsdl2-ttf-2.0-0)\n");
    if (library != nullptr) dlclose(library);
#define VERBIA_SDL_CLEAR(name) loader.api.name = nullptr;
    VERBIA_SDL_TTF_FUNCTIONS(VERBIA_SDL_CLEAR)
#undef VERBIA_SDL_CLEAR
    return false;
  }
  loader.ttfUp = true;
  return true;
}
#undef VERBIA_SDL_RESOLVE
#endif
