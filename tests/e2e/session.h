// SPDX-License-Identifier: MIT
// A user's session with the installed programs: a working directory of their own, a second
// scratch directory for scripts and partial search paths outside it, a shell environment whose
// search path holds the installed tools, and an 80x25 terminal.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "terminal.h"

namespace e2e {

// DOS attributes of the front end's colour scheme on a colour display, and the fixed ones.
inline constexpr int kHiliteColor = 79;  // bright white on red
inline constexpr int kBrightColor = 12;  // light red on black
inline constexpr int kPlainColor = 7;    // light grey on black
inline constexpr int kWindowColor = 11;  // light cyan on black: the work window
inline constexpr int kBlink = 128;

// The date and time the tests give files before a run: an even second, as DOS keeps times.
std::time_t TestStamp();

// What bytes 1Ch to 1Fh of an EXE file hold: "LZ91" or "LZ09" for LZEXE's versions.
std::string Signature(const std::string& file);

// The programs the project installs on the search path, from its one list (CMakeLists.txt).
std::vector<std::string> InstalledPrograms();

class Session : public ::testing::Test {
 protected:
  Session();

  // Starts an installed program ("packdesk", "pakscan") on the terminal, in the working
  // directory, with the session's environment.
  void Start(const std::string& program, const std::vector<std::string>& args);
  // Starts a command line (argv[0] a path) on the terminal, in the working directory.
  void StartCommand(const std::vector<std::string>& argv);
  // Succeeds once the screen holds the text; else shows the screen.
  ::testing::AssertionResult Await(const std::string& text,
                                   std::chrono::milliseconds timeout = std::chrono::seconds(15));
  // Waits for the program's end; its exit status, -1 when it did not end in time.
  int Finish(std::chrono::milliseconds timeout = std::chrono::seconds(30));
  // Runs packdesk with the arguments to its end on a terminal of its own, typing nothing (to
  // prepare files); its exit status.
  int RunPackdesk(const std::vector<std::string>& args);
  // What the closing sequence leaves: row 25 blank in light grey on black, the cursor shown at
  // row 24, column 1, and the terminal's own cursor on the line below, where the shell's prompt
  // goes, so that the prompt does not overwrite row 24.
  void ExpectClosed();
  // Only these programs of the installed ones are on the search path.
  void OnlyOnPath(const std::vector<std::string>& programs);
  // A script first on the search path under the name of a program.
  void ScriptOnPath(const std::string& name, const std::string& body);

  std::string bin_;
  testsupport::ScratchDir work_;   // the current directory of the user's shell
  testsupport::ScratchDir tools_;  // scripts and partial search paths
  std::map<std::string, std::string> env_;
  std::unique_ptr<Terminal> term_;
};

}  // namespace e2e
