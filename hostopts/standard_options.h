// SPDX-License-Identifier: MIT
// The options every program here takes on the host, recognised before anything else reads its
// arguments: --help (what the program does, its parameters, its environment, its manual page)
// and --version. Both are answered on standard output and end the program with 0. A "--" ends
// the options, so that a file named "--help" can still be given.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "hostopts/long_options.h"

namespace hostopts {

inline constexpr std::string_view kHelp = "help";
inline constexpr std::string_view kVersion = "version";

// The status of a command line refused before anything ran, the same in every program here (the
// emulated PC's pc/exit_status.h and the tools' tools/common/exit_status.h give it too).
inline constexpr int kCommandLineRefused = 64;

// The program's own long options with --help and --version added.
std::vector<LongOption> WithStandardOptions(std::vector<LongOption> own = {});

// Answers --help with the help text or --version with "PROGRAM VERSION" (the project's version)
// on `out`, and gives the exit status: 0, or 74 when `out` would not take it; none when the line
// asks for neither.
std::optional<int> AnswerStandardOptions(const CommandLine& line, std::string_view program,
                                         std::string_view help, std::FILE* out);

// The arguments as the program is to see them: argv[0], then the line's plain words. Holds the
// words; argv() stays valid while it lives.
class ProgramArguments {
 public:
  ProgramArguments(const char* program, CommandLine line);
  int argc() const { return static_cast<int>(pointers_.size()) - 1; }
  char** argv() { return pointers_.data(); }

 private:
  std::vector<std::string> words_;
  std::vector<char*> pointers_;
};

using ProgramMain = int (*)(int argc, char** argv);

// Refuses a command line that ParseLongOptions found wrong: "PROGRAM: ERROR" and the usage lines
// of the help text (its first paragraph) on `errors`; gives kCommandLineRefused.
int RefuseCommandLine(std::string_view program, const std::string& error, std::string_view help,
                      std::FILE* errors);

// A program that takes no long options of its own: answers --help or --version, else runs `main`
// with the arguments less a "--" that ended the options. Any other word that begins with "--"
// before that "--" is an unknown option, refused with the usage; after it, it reaches `main` as
// it stands (a file named "--bogus").
int RunWithStandardOptions(int argc, char** argv, std::string_view program, std::string_view help,
                           ProgramMain main);

}  // namespace hostopts
