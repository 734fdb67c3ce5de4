// SPDX-License-Identifier: MIT
// Runs DOS programs inside a headless DOSBox (through dosrun.sh) and hands back what they printed.
#pragma once

#include <filesystem>
#include <string>

namespace e2e {

struct DosRun {
  bool ran = false;    // DOSBox ran the command line and an exit code was recorded
  int exit_code = -1;  // the program's exit code (ERRORLEVEL), 0..255
  std::string output;  // the program's standard output, carriage returns removed
  std::string error;   // the harness's own diagnostics when ran is false
};

// True when the dosbox program can be found on the search path.
bool DosboxAvailable();

// Mounts `dir` as drive C:, makes it current and runs `command_line` (e.g. "PROG.EXE /X") there.
// The run is killed after `timeout_seconds`.
DosRun RunDos(const std::filesystem::path& dir, const std::string& command_line,
              int timeout_seconds = 30);

}  // namespace e2e

// For GoogleTest bodies: skips the test when dosbox is not installed.
#define DOSTEST_SKIP_WITHOUT_DOSBOX()                           \
  do {                                                          \
    if (!::e2e::DosboxAvailable()) GTEST_SKIP() << "no dosbox"; \
  } while (false)
