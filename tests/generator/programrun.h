// The real verbia-html run on the sim host by the generator's tests: a fresh folder per scenario (the
// program's current directory and its files), a keyboard script, and what came of the run.
#pragma once
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/wait.h>

#include <string>

#include "tests/support/support.h"

struct ProgramRun {
  int exitCode = -1;
  std::string trace;
  std::string errors;  // standard error
};

struct Scenario {
  Scenario() {
    char pattern[] = "/tmp/verbia-scenario-XXXXXX";
    const char* made = mkdtemp(pattern);
    folder_ = made != nullptr ? made : "/tmp";
  }
  ~Scenario() {
    if (keep_) return;
    std::string command = "rm -rf '" + folder_ + "'";
    if (system(command.c_str()) != 0) ADD_FAILURE() << "cannot remove " << folder_;
  }
  std::string path(const std::string& name) const { return folder_ + "/" + name; }
  // The folder stays after the test, for a failure to be looked into.
  void keep() { keep_ = true; }

  // The shell command that runs the program with the keyboard script in keys.txt; prefix overrides the
  // data folder when not empty. By default the scenarios of a test process share one data folder
  // inside the process's own, so the data is copied in once. before is shell run in the scenario's
  // folder just before the program ("cd x && ").
  std::string command(const std::string& prefix = "", const std::string& before = "") const {
    const char* processPrefix = getenv("VERBIA_PREFIX");
    std::string shared = std::string(processPrefix != nullptr ? processPrefix : folder_.c_str()) + "/program";
    std::string program = std::string(VERBIA_BINARY_DIR) + "/generator/verbia-html";
    return "cd '" + folder_ + "' && " + before + "VERBIA_HOST=sim VERBIA_PREFIX='" +
           (prefix.empty() ? shared : prefix) + "' VERBIA_SIM_KEYS='" + path("keys.txt") + "' VERBIA_SIM_TRACE='" +
           path("trace.txt") + "' '" + program + "' </dev/null >'" + path("stdout.txt") + "' 2>'" + path("stderr.txt") +
           "'";
  }

  // Runs the program with the keyboard script (see command).
  ProgramRun run(const std::string& keys, const std::string& prefix = "", const std::string& before = "") const {
    EXPECT_TRUE(writeHostFile(path("keys.txt"), keys));
    int status = system(command(prefix, before).c_str());
    ProgramRun r;
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + status;
    r.trace = readHostFile(path("trace.txt"));
    r.errors = readHostFile(path("stderr.txt"));
    return r;
  }

  std::string folder_;
  bool keep_ = false;
};
