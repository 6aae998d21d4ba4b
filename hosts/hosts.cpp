#include "hosts/hosts.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "hosts/sim/sim.h"
#ifdef VERBIA_HAVE_HOST_TTY
#include "hosts/tty/tty.h"
#endif
#ifdef VERBIA_HAVE_HOST_WINDOW
#include "hosts/window/window.h"
#endif
#ifdef VERBIA_HAVE_HOST_HEADLESS
#include "hosts/headless/headless.h"
#endif

namespace {

struct HostChoice {
  const char* name;
  const HostBootstrap* bootstrap;  // null when not built in
  bool automatic;                  // tried when VERBIA_HOST is not set
};

const HostChoice hostChoices[] = {
#ifdef VERBIA_HAVE_HOST_TTY
    {"tty", &ttyHost, true},
#else
    {"tty", nullptr, true},
#endif
#ifdef VERBIA_HAVE_HOST_WINDOW
    {"window", &windowHost, true},
#else
    {"window", nullptr, true},
#endif
#ifdef VERBIA_HAVE_HOST_HEADLESS
    {"headless", &headlessHost, false},
#else
    {"headless", nullptr, false},
#endif
    {"sim", &simHost, false},
};

const char* requestedHost() {
  const char* name = std::getenv("VERBIA_HOST");
  return name != nullptr && name[0] != 0 ? name : nullptr;
}

bool isAvailable(const HostBootstrap* h) { return h != nullptr && (h->available == nullptr || h->available()); }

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
    const HostBootstrap* h = chooseHost();
    if (h == nullptr) {
      bool known = false;
      for (const HostChoice& c : hostChoices) known = known || std::strcmp(c.name, name) == 0;
      std::fprintf(stderr, known ? "verbia: the host \"%s\" (VERBIA_HOST) is not built into this program\n"
                                 : "verbia: VERBIA_HOST=%s names no host (sim, tty, window, headless)\n",
                   name);
      return false;
    }
    if (!platformStart(h)) {
      std::fprintf(stderr, "verbia: the host \"%s\" (VERBIA_HOST) could not start\n", name);
      return false;
    }
    return true;
  }
  bool triedAny = false;
  for (const HostChoice& c : hostChoices) {
    if (!c.automatic || !isAvailable(c.bootstrap)) continue;
    triedAny = true;
    if (platformStart(c.bootstrap)) return true;
    std::fprintf(stderr, "verbia: the host \"%s\" could not start\n", c.name);
  }
  if (!triedAny) {
    std::fprintf(stderr,
                 "verbia: there is no terminal on standard input and no display to open a window on;\n"
                 "        run it in a terminal, on a desktop, or choose a host with VERBIA_HOST\n");
  }
  return false;
}
