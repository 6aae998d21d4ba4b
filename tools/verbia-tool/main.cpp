// verbia-tool COMMAND [ARGS...]: the small commands around the subsystems. Each command is a function
// toolNAME(argc, argv) in cmd_NAME.cpp; argv[0] is the command's name.
#include <cstdio>
#include <cstring>

#include "install/install.h"

#define X(name) int tool_##name(int argc, char** argv);
VERBIA_TOOL_COMMANDS
#undef X

struct ToolCommand {
  const char* name;
  int (*run)(int argc, char** argv);
};

static const ToolCommand toolCommands[] = {
#define X(name) {#name, tool_##name},
    VERBIA_TOOL_COMMANDS
#undef X
    {nullptr, nullptr}};

int main(int argc, char** argv) {
  if (argc >= 2) {
    for (const ToolCommand* c = toolCommands; c->name != nullptr; ++c) {
      if (std::strcmp(argv[1], c->name) != 0) continue;
      // The commands read the user's data folder as the program does, so it is prepared the same way.
      if (!prepareDataFolderForProgram("verbia-tool")) return 1;
      return c->run(argc - 1, argv + 1);
    }
  }
  std::fprintf(stderr, "usage: verbia-tool COMMAND [ARGS...]\ncommands:");
  for (const ToolCommand* c = toolCommands; c->name != nullptr; ++c) std::fprintf(stderr, " %s", c->name);
  std::fprintf(stderr, "\n");
  return 2;
}
