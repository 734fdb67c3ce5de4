// SPDX-License-Identifier: MIT
// Outside programs run and timed for the benchmarks, each in a process of its own, with
// standard input from /dev/null or from a new terminal, standard output to a file, and
// standard error dropped (so that no program draws its progress on the benchmark's terminal).
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/bench_timing.h"

namespace testsupport {

struct Command {
  std::vector<std::string> argv = {};       // argv[0] is looked up in PATH
  std::filesystem::path dir = {};           // where the program runs; empty: the current directory
  std::filesystem::path out = "/dev/null";  // its standard output, made afresh
  // Standard input a new pseudo-terminal, which becomes the program's controlling terminal; what
  // the program writes to it is read and dropped, so that it never waits on the terminal.
  bool at_terminal = false;
};

struct CommandRun {
  double seconds;  // from before the start to the end of the process
  long peak_kib;   // its largest resident size
};

// Runs the command to its end; nullopt when it could not start or did not exit with status 0.
std::optional<CommandRun> RunCommand(const Command& command);

// A warm-up round, then `rounds` timed rounds (at least one); each round runs every command once,
// so that a machine slower for a while weighs on all of them alike. The timings of each command,
// in the order given; nullopt, the failing command named on standard error, when a run failed.
std::optional<std::vector<Timings>> TimeRounds(const std::vector<Command>& commands, int rounds);

// The lines of a text file, a last one without a line end included: what a command wrote.
size_t CountLines(const std::filesystem::path& file);

}  // namespace testsupport
