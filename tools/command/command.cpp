// SPDX-License-Identifier: MIT
// The command interpreter: "command.com /C NAME ARGUMENTS..." runs the program NAME, found on
// the search path as DOS matches names, with the arguments as they stand, and ends with its exit
// code. A program it cannot find, or cannot start, is "Bad command or file name" and the
// interpreter's own exit code for it. No shell ever sees the command.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "dosname/host_names.h"
#include "dosname/letter_case.h"
#include "hostopts/standard_options.h"
#include "pc/exec/exec.h"
#include "tools/common/dos_path.h"

namespace {

constexpr std::string_view kRunSwitch = "/C";
constexpr std::string_view kBadCommand = "Bad command or file name\n";
constexpr int kUsageExit = 1;

bool IsProgram(const std::filesystem::path& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
         ::access(path.c_str(), X_OK) == 0;
}

// The program called `name` in a directory (given with its closing slash), among its programs
// as DOS matches names; empty when there is none.
std::string FindIn(const std::string& prefix, const std::string& name) {
  std::optional<std::string> found = tools::FindDosEntry(prefix, dosname::DosText(name), IsProgram);
  return found ? prefix + *found : std::string();
}

// A name with a slash names its file; any other is looked for in each directory of PATH.
std::string FindProgram(const std::string& name) {
  size_t slash = name.rfind('/');
  if (slash != std::string::npos) return FindIn(name.substr(0, slash + 1), name.substr(slash + 1));
  const char* path = std::getenv("PATH");
  std::string_view directories = path ? path : "";
  while (true) {
    size_t colon = directories.find(':');
    std::string_view directory = directories.substr(0, colon);
    std::string found = FindIn(directory.empty() ? "./" : std::string(directory) + "/", name);
    if (!found.empty() || colon == std::string_view::npos) return found;
    directories.remove_prefix(colon + 1);
  }
}

int BadCommand(uint8_t exit_code) {
  std::fwrite(kBadCommand.data(), 1, kBadCommand.size(), stdout);
  std::fflush(stdout);
  return exit_code;
}

constexpr std::string_view kHelp = R"(Usage: command.com /C PROGRAM [ARGUMENTS...]

The command interpreter that packdesk starts its outside programs through, as DOS
starts them through COMMAND.COM: runs PROGRAM, found on the search path as DOS matches
names (without regard to letter case), with the arguments as they stand, never through
a shell, and ends with its exit code. A program it cannot find is "Bad command or file
name" and exit status 127; one it finds but cannot start, 126.

Options, only as the first argument (a "--" there ends them):
  --help       this text
  --version    the version

Environment:
  PATH         where PROGRAM is looked for

Manual page: man packdesk (OUTSIDE PROGRAMS)
)";

int Interpret(int argc, char** argv) {
  if (argc < 2 || !dosname::SameDosName(argv[1], kRunSwitch)) {
    std::fprintf(stderr, "usage: command.com /C program [arguments]\n");
    return kUsageExit;
  }
  if (argc < 3) return 0;
  std::string name = argv[2];
  std::string program = name.empty() ? std::string() : FindProgram(name);
  if (program.empty()) return BadCommand(pc::dos::kInterpreterNotFound);
  std::string base = program.substr(program.rfind('/') + 1);
  argv[2] = base.data();
  ::execv(program.c_str(), argv + 2);
  return BadCommand(pc::dos::kInterpreterCannotStart);
}

}  // namespace

// Only the interpreter's own first argument can be an option: everything from "/C" on belongs to
// the program it runs.
int main(int argc, char** argv) {
  const int own = argc < 2 ? argc : 2;
  hostopts::CommandLine line = hostopts::ParseLongOptions(
      own, argv, hostopts::WithStandardOptions(), hostopts::UnknownOption::kWord);
  if (std::optional<int> answered =
          hostopts::AnswerStandardOptions(line, "command.com", kHelp, stdout)) {
    return *answered;
  }
  if (!line.ended) return Interpret(argc, argv);
  argv[1] = argv[0];  // the "--" that ended the options goes
  return Interpret(argc - 1, argv + 1);
}
