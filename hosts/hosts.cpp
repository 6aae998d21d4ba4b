#include "hosts/hosts.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "hosts/sim/sim.h"
#include "hosts/tty/tty.h"
// The window and headless hosts need SDL2's development files, which a build may lack.
#ifdef VERBIA_HAVE_HOST_WINDOW
#include "hosts/window/window.h"
#endif
#ifdef VERBIA_HAVE_HOST_HEADLESS
#include "hosts/headless/headless.h"
#endif

namespace {

// Why a host cannot run here: one line in Portuguese, one in English (static texts, no line end).
using ProblemOf = void (*)(const char** portuguese, const char** english);

#ifdef VERBIA_HAVE_HOST_WINDOW
// The window host needs a display and the SDL libraries; when a display is named, the libraries are
// what failed, and their loader has already said which on standard error.
void windowProblem(const char** portuguese, const char** english) {
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  if ((x11 == nullptr || x11[0] == 0) && (wayland == nullptr || wayland[0] == 0)) {
    *portuguese = "nenhuma tela grafica onde abrir uma janela (DISPLAY e WAYLAND_DISPLAY vazios)";
    *english = "no display to open a window on (DISPLAY and WAYLAND_DISPLAY are not set)";
  } else {
    *portuguese = "as bibliotecas da janela (SDL2, SDL2_ttf) nao puderam ser carregadas";
    *english = "the window's libraries (SDL2, SDL2_ttf) could not be loaded";
  }
}
#endif

void notBuiltIn(const char** portuguese, const char** english) {
  *portuguese = "nao foi incluido neste programa";
  *english = "it is not built into this program";
}

struct HostChoice {
  const char* name;
  const char* portugueseName;  // what it is, for the messages
  const char* englishName;
  const HostBootstrap* bootstrap;  // null when not built in
  bool automatic;                  // tried when VERBIA_HOST is not set
  ProblemOf problem;               // why it is not available; null when nothing is known or not built in
};

const HostChoice hostChoices[] = {
    {"tty", "terminal", "terminal", &ttyHost, true, ttyProblem},
#ifdef VERBIA_HAVE_HOST_WINDOW
    {"window", "janela", "window", &windowHost, true, windowProblem},
#else
    {"window", "janela", "window", nullptr, true, nullptr},
#endif
#ifdef VERBIA_HAVE_HOST_HEADLESS
    {"headless", "sem tela", "headless", &headlessHost, false, nullptr},
#else
    {"headless", "sem tela", "headless", nullptr, false, nullptr},
#endif
    {"sim", "simulado", "sim", &simHost, false, nullptr},
};

const char* requestedHost() {
  const char* name = std::getenv("VERBIA_HOST");
  return name != nullptr && name[0] != 0 ? name : nullptr;
}

bool isAvailable(const HostBootstrap* h) { return h != nullptr && (h->available == nullptr || h->available()); }

// The reason of a host that cannot run, in one language, or null.
const char* problemOf(const HostChoice& c, bool english) {
  const char* portuguese = nullptr;
  const char* inEnglish = nullptr;
  if (c.bootstrap == nullptr) {
    notBuiltIn(&portuguese, &inEnglish);
  } else if (c.problem != nullptr) {
    c.problem(&portuguese, &inEnglish);
  }
  return english ? inEnglish : portuguese;
}

// A host named in VERBIA_HOST that did not start: which, and why when it is known, in both languages.
void sayNamedHostFailed(const HostChoice& c) {
  const char* portuguese = problemOf(c, false);
  const char* english = problemOf(c, true);
  std::fprintf(stderr, "verbia: o host \"%s\" (VERBIA_HOST) nao pode ser iniciado%s%s.\n", c.name,
               portuguese != nullptr ? ": " : "", portuguese != nullptr ? portuguese : "");
  std::fprintf(stderr, "verbia: the host \"%s\" (VERBIA_HOST) could not start%s%s.\n", c.name,
               english != nullptr ? ": " : "", english != nullptr ? english : "");
}

// No host could be chosen: why each one that is tried by itself cannot run, in Portuguese, then in
// English.
void sayNoHost() {
  for (int language = 0; language < 2; ++language) {
    bool english = language == 1;
    std::fprintf(
        stderr, "%s",
        english ? "verbia: there is nowhere to show the program:\n" : "verbia: nao ha onde mostrar o programa:\n");
    for (const HostChoice& c : hostChoices) {
      if (!c.automatic) continue;
      const char* why = problemOf(c, english);
      std::fprintf(stderr, "verbia:   %s: %s;\n", english ? c.englishName : c.portugueseName,
                   why != nullptr ? why : (english ? "not available" : "nao disponivel"));
    }
    std::fprintf(stderr, "%s",
                 english ? "verbia: run it in a terminal or on a desktop, or choose a host with "
                           "VERBIA_HOST (tty, window, headless, sim).\n"
                         : "verbia: rode-o num terminal ou numa area de trabalho, ou escolha o host "
                           "com VERBIA_HOST (tty, window, headless, sim).\n");
  }
}

}  // namespace

const HostBootstrap* chooseHost() {
  if (const char* name = requestedHost()) {
    for (const HostChoice& c : hostChoices) {
      if (std::strcmp(c.name, name) == 0) return c.bootstrap;
    }
    return nullptr;
  }
  for (const HostChoice& c : hostChoices) {
    if (c.automatic && isAvailable(c.bootstrap)) return c.bootstrap;
  }
  return nullptr;
}

bool startPlatformForProgram() {
  if (const char* name = requestedHost()) {
    const HostChoice* named = nullptr;
    for (const HostChoice& c : hostChoices) {
      if (std::strcmp(c.name, name) == 0) named = &c;
    }
    if (named == nullptr) {
      std::fprintf(stderr,
                   "verbia: VERBIA_HOST=%s nao e um host conhecido (tty, window, headless, sim).\n"
                   "verbia: VERBIA_HOST=%s names no host (tty, window, headless, sim).\n",
                   name, name);
      return false;
    }
    if (named->bootstrap == nullptr || !platformStart(named->bootstrap)) {
      sayNamedHostFailed(*named);
      return false;
    }
    return true;
  }
  bool triedAny = false;
  for (const HostChoice& c : hostChoices) {
    if (!c.automatic || !isAvailable(c.bootstrap)) continue;
    triedAny = true;
    if (platformStart(c.bootstrap)) return true;
    std::fprintf(stderr, "verbia: o host \"%s\" nao pode ser iniciado.\nverbia: the host \"%s\" could not start.\n",
                 c.name, c.name);
  }
  if (!triedAny) sayNoHost();
  return false;
}
