// SPDX-License-Identifier: MIT
// Runs of PAKSCAN for the tests: in-process on a test machine, and as the built program, each in
// a scratch directory that is the current directory for the length of the test.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "pc/machine.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/virtual_host.h"

namespace pakscan::test {

// What an in-process run left: its exit code, the console text (code page 437), the bells and
// the speaker ports.
struct MachineRun {
  int code = -1;
  std::string console;
  std::string notices;
  int bells = 0;
  int console_clears = 0;
  bool taken_over = false;
  pc::PortState ports;
};

// What a run of the built program left.
struct ProgramRun {
  int code = -1;         // -1 when it did not end by itself in time
  std::string out;       // standard output, as the host file holds it
  std::string err;       // standard error
  std::string terminal;  // what reached the terminal
};

class ListerTest : public ::testing::Test {
 protected:
  // Writes a file below the scratch directory (making its directories).
  void MakeFile(const std::filesystem::path& name, const std::string& bytes);
  // A socket named `name`: an entry that the search lists and that cannot be opened as a file.
  void MakeSocket(const std::string& name);
  // 64 bytes starting "MZ" with the four bytes at offset 28.
  void MakeExe(const std::filesystem::path& name, const std::string& mark28);

  // Runs PAKSCAN on a fresh test machine with the command tail; `prepare` may set the machine
  // and its host up first. Standard output is the console unless `out_fd` is given.
  MachineRun RunIn(const std::string& tail, int out_fd = -1,
                   void (*prepare)(pc::Machine&, pc::test::VirtualHost&) = nullptr);

  // Runs the built program with the arguments in the directory `cwd` (the scratch directory
  // when empty), standard output redirected to `out_path` (a scratch file when empty). At a
  // terminal, a pseudo-terminal is its controlling terminal and standard input; headless, it has
  // no terminal and reads standard input from /dev/null.
  ProgramRun RunProgram(const std::vector<std::string>& args, const std::string& out_path = "",
                        const std::filesystem::path& cwd = {}, bool at_terminal = true);

 private:
  testsupport::ScratchDir scratch_;
  testsupport::InDirectory in_dir_{scratch_.path()};

 protected:
  // The scratch directory, the current directory while the test runs.
  const std::filesystem::path dir = scratch_.path();
};

// The usage text, code page 437.
extern const char kUsageText[];

// The three lines of a box around the text, in code page 437, each ended by CR LF.
std::string Box(const std::string& text);

// The DOS form of a host directory as SpecDir shows it: C:, upper-cased, backslashes, a closing
// backslash.
std::string DosDir(const std::filesystem::path& host_dir);

// The whole file.
std::string ReadFile(const std::filesystem::path& path);

}  // namespace pakscan::test
