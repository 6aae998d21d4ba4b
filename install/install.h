// The user's data folder ($VERBIA_PREFIX, default ~/.verbia), prepared on every start before a host
// comes up: drive_c with windows/VERBIA.INI (written once, never overwritten) and a mirror of the data
// tree the build staged (new or changed files copied atomically, nothing else touched).
#pragma once

constexpr int installPathBytes = 4096;     // bytes of a host path, NUL included
constexpr int installMessageBytes = 1024;  // bytes of an error message, NUL included

struct InstallReport {
  bool ok = false;
  int filesCopied = 0;                     // files of the staged tree copied in this run
  bool settingsWritten = false;            // VERBIA.INI was made in this run
  char message[installMessageBytes] = {};  // why it failed (ok false)
};

// The data folder: $VERBIA_PREFIX when set and not empty, else $HOME/.verbia (the password entry's home
// when HOME is unset). False when no folder can be named or the path does not fit.
bool dataFolderPath(char out[installPathBytes]);

// The staged drive C: of this program: ../share/verbia/drive_c beside the executable when that folder
// exists (an installed program), else the build's stage folder when the build compiled its path in
// (VERBIA_STAGE_DIR; a packaged build does not). False when neither exists.
bool stagedDriveCPath(char out[installPathBytes]);

// The text of a new VERBIA.INI: every key the suite reads, with its documented default and comments.
const char* defaultSettingsText();

// Makes prefix/drive_c and prefix/drive_c/windows, writes VERBIA.INI there when it is absent, then
// mirrors stage (which may be null: nothing to mirror) into prefix/drive_c.
InstallReport installDataFolder(const char* prefix, const char* stage);

// The whole preparation for a program start: names both folders and installs; on failure writes a clear
// message on standard error, prefixed by programName, and returns false (the caller exits with 1).
bool prepareDataFolderForProgram(const char* programName);
