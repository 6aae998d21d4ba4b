// The terminal host: the 80 x 25 cells drawn in the terminal the program was started in, keys read from
// it, the title by OSC, the bell; the terminal is put back as it was found on every way out.
#pragma once

#include "platform/host.h"

extern const HostBootstrap ttyHost;
