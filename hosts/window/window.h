// The window host: an SDL2 window on the desktop showing the 80 x 25 cells in a monospace font, with
// the desktop's keyboard, clipboard and close button, and the SDL sound device.
#pragma once
#include "platform/host.h"

// Available when a display is named (DISPLAY or WAYLAND_DISPLAY); VERBIA_HOST=window chooses it.
extern const HostBootstrap windowHost;
