// The command line of verbia-html: no arguments but the two every program answers, GNU style.
#pragma once

// The exit code to end with at once: 0 after --help (the usage on standard output) or --version, 2
// after an unknown option (one line on standard error); -1 when the program is to run as usual. The
// texts are Portuguese when the locale's messages are (LC_ALL, LC_MESSAGES, LANG), English otherwise.
// Arguments that are not options are left alone, as they always were; "--" ends the options.
int handleProgramOptions(int argc, char** argv);

// True when the locale named by the environment is a Portuguese one.
bool portugueseMessages();
