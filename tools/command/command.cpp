// The command interpreter: "command.com /C NAME ARGUMENTS..." runs the program NAME, found on
// the search path as DOS matches names, with the arguments as they stand, and ends with its exit
// code. No shell ever sees the command.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "dosname/host_names.h"
#include "dosname/letter_case.h"
#include "tools/common/dos_path.h"

namespace {

constexpr std::string_view kRunSwitch = "/C";
constexpr std::string_view kBadCommand = "Bad command or file name\n";
constexpr int kBadCommandExit = 1;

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

int BadCommand() {
  std::fwrite(kBadCommand.data(), 1, kBadCommand.size(), stdout);
  std::fflush(stdout);
  return kBadCommandExit;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || !dosname::SameDosName(argv[1], kRunSwitch)) {
    std::fprintf(stderr, "usage: command.com /C program [arguments]\n");
    return kBadCommandExit;
  }
  if (argc < 3) return 0;
  std::string name = argv[2];
  std::string program = name.empty() ? std::string() : FindProgram(name);
  if (program.empty()) return BadCommand();
  std::string base = program.substr(program.rfind('/') + 1);
  argv[2] = base.data();
  ::execv(program.c_str(), argv + 2);
  return BadCommand();
}
