// The terminal host: the 80 x 25 cells drawn in the terminal the program was started in, keys read from
// it, the title by OSC, the bell; the terminal is put back as it was found on every way out.
#pragma once

#include "platform/host.h"

extern const HostBootstrap ttyHost;

// Why the tty host cannot run here, as one line in Portuguese and one in English (static texts, no
// line end): standard input or output closed or not a terminal, TERM unset or "dumb". Both null when
// it can run; the host is available exactly then.
void ttyProblem(const char** portuguese, const char** english);
