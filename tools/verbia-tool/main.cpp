// verbia-tool COMMAND [ARGS...]: the small commands around the subsystems. Each command is a function
// tool_NAME(argc, argv) in cmd_NAME.cpp; argv[0] is the command's name.
#include <cstdio>
#include <cstring>

#include "install/install.h"

// The commands, in the order --help lists them.
#define VERBIA_TOOL_COMMANDS X(phonetic) X(number) X(play) X(speak) X(units)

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

static void printUsage(FILE* stream) {
  std::fprintf(stream, "usage: verbia-tool COMMAND [ARGS...]\ncommands:");
  for (const ToolCommand* c = toolCommands; c->name != nullptr; ++c) std::fprintf(stream, " %s", c->name);
  std::fprintf(stream, "\n(man verbia-tool describes each command)\n");
}

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
    printUsage(stdout);
    return 0;
  }
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::printf("verbia-tool (Verbia) %s\n", VERBIA_VERSION);
    return 0;
  }
  if (argc >= 2) {
    for (const ToolCommand* c = toolCommands; c->name != nullptr; ++c) {
      if (std::strcmp(argv[1], c->name) != 0) continue;
      // The commands read the user's data folder as the program does, so it is prepared the same way.
      if (!prepareDataFolderForProgram("verbia-tool")) return 1;
      return c->run(argc - 1, argv + 1);
    }
  }
  printUsage(stderr);
  return 2;
}
