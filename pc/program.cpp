#include "pc/program.h"

#include <unistd.h>

#include <filesystem>
#include <string>

#include "pc/dos/process.h"
#include "pc/host/cp437.h"
#include "pc/host/stdio_host.h"
#include "pc/host/terminal_host.h"

extern char** environ;

namespace pc {

namespace {

constexpr int kInternalErrorStatus = 70;       // the program stopped on a fault of its own
constexpr int kCommandLineTooLongStatus = 64;  // refused before the program started

// The longest command tail a program is handed: room for two host paths of 4,096 bytes. Every
// text a program makes of it, its names with a few words around them, then keeps well inside
// the 16-bit lengths of the program's texts.
constexpr size_t kMaxCommandTail = 8192;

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
  for (int i = 1; i < argc; ++i) tail += " " + Utf8ToCp437(argv[i]);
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
  std::error_code ec;
  std::string program_path = std::filesystem::read_symlink("/proc/self/exe", ec).string();
  std::string tail = CommandTailFrom(argc, argv);
  if (tail.size() > kMaxCommandTail) {
    std::string notice = std::filesystem::path(program_path).filename().string() +
                         ": the command line is too long (" + std::to_string(tail.size()) +
                         " characters, at most " + std::to_string(kMaxCommandTail) + ")\n";
    (void)!::write(STDERR_FILENO, notice.data(), notice.size());
    return kCommandLineTooLongStatus;
  }
  std::unique_ptr<Host> host = TerminalHost::Open();
  if (!host) host = std::make_unique<StdioHost>();
  Machine machine(*host);
  machine.command_tail = tail;
  LoadEnvironment(machine);
  machine.program_path = program_path;
  try {
    return RunOn(machine, main);
  } catch (const std::exception& e) {
    host->Notice(std::filesystem::path(machine.program_path).filename().string() + ": " + e.what());
    return kInternalErrorStatus;
  }
}

}  // namespace pc
