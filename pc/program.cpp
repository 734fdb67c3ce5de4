#include "pc/program.h"

#include <unistd.h>

#include <filesystem>

#include "pc/dos/process.h"
#include "pc/host/cp437.h"
#include "pc/host/stdio_host.h"
#include "pc/host/terminal_host.h"

extern char** environ;

namespace pc {

namespace {

constexpr int kInternalErrorStatus = 70;  // the program stopped on a fault of its own

// The program has ended: its files are closed, the screen shows its last state and the host gets
// the terminal back.
void Finish(Machine& machine) {
  dos::EndProgram();
  machine.Present();
  machine.host().Leave(machine.Screen(), machine.taken_over());
}

// The command tail DOS would hand over: a blank before each word.
std::string CommandTailFrom(int argc, char** argv) {
  std::string tail;
// GCC 12 at -O3 takes the copy inside `" " + word` for one that overlaps itself (its known
// -Wrestrict false positive for a literal added to a temporary string); the two never overlap.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
  for (int i = 1; i < argc; ++i) tail += " " + Utf8ToCp437(argv[i]);
#pragma GCC diagnostic pop
  return tail;
}

void LoadEnvironment(Machine& machine) {
  for (char** e = environ; *e; ++e) {
    std::string_view entry(*e);
    size_t eq = entry.find('=');
    if (eq == std::string_view::npos) continue;
    machine.environment[Utf8ToCp437(entry.substr(0, eq))] = Utf8ToCp437(entry.substr(eq + 1));
  }
}

}  // namespace

int RunOn(Machine& machine, ProgramMain main) {
  int code = 0;
  try {
    main();
  } catch (const ProgramExit& exit) {
    code = exit.code;
  } catch (...) {
    Finish(machine);
    throw;
  }
  Finish(machine);
  return code;
}

int RunProgram(int argc, char** argv, ProgramMain main) {
  std::unique_ptr<Host> host = TerminalHost::Open();
  if (!host) host = std::make_unique<StdioHost>();
  Machine machine(*host);
  machine.command_tail = CommandTailFrom(argc, argv);
  LoadEnvironment(machine);
  std::error_code ec;
  machine.program_path = std::filesystem::read_symlink("/proc/self/exe", ec).string();
  try {
    return RunOn(machine, main);
  } catch (const std::exception& e) {
    host->Notice(std::filesystem::path(machine.program_path).filename().string() + ": " + e.what());
    return kInternalErrorStatus;
  }
}

}  // namespace pc
