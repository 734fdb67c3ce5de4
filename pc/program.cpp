// SPDX-License-Identifier: MIT
#include "pc/program.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "dosname/host_names.h"
#include "dosname/letter_case.h"
#include "pc/dos/output_failure.h"
#include "pc/dos/process.h"
#include "pc/exec/exec.h"
#include "pc/exit_status.h"
#include "pc/host/cp437.h"
#include "pc/host/stdio_host.h"
#include "pc/host/terminal_host.h"

extern char** environ;

namespace pc {

namespace {

// The program's name as DOS shows it: its file's name in capitals.
std::string ProgramName(const Machine& machine) {
  std::string name = std::filesystem::path(machine.program_path).filename().string();
  for (char& c : name) c = dosname::AsciiUpper(c);
  return name;
}

// The program has ended: its files are closed, the screen shows its last state and the host gets
// the terminal back. A final screen that cannot be written ends the program as a failed write to
// standard output does; else the status stays the program's.
int Finish(Machine& machine, int status) {
  dos::EndProgram();
  machine.Present();
  int error = machine.host().Leave(machine.Screen(), machine.taken_over());
  if (error == 0) return status;
  uint8_t code = dos::OutputRunTimeError(error);
  machine.host().Notice(dos::OutputFailureNotice(ProgramName(machine), code));
  return code;
}

// A standard descriptor that the program was started without is held by /dev/null opened for
// reading only: writes to it still fail as on a closed descriptor, and no file that the program
// opens can take its number and receive what is meant for standard output.
void HoldClosedStandardDescriptors() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (::fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
    int held = ::open("/dev/null", O_RDONLY);
    if (held >= 0 && held != fd) {
      ::dup2(held, fd);
      ::close(held);
    }
  }
}

// One argument as a word of the command tail: in the stand-ins of a DOS name for what code page
// 437 cannot show and for its blanks, so that a host name typed on the command line stays one
// word and names its file. An argument of blanks alone names nothing and stays blanks.
std::string TailWord(std::string_view argument) {
  if (argument.find_first_not_of(' ') == std::string_view::npos) return std::string(argument);
  return dosname::DosText(argument);
}

// The command tail DOS would hand over: a blank before each word.
std::string CommandTailFrom(int argc, char** argv) {
  std::string tail;
  for (int i = 1; i < argc; ++i) {
    tail += ' ';
    tail += TailWord(argv[i]);
  }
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

// A program is headless when neither its input nor its output is a terminal, whether or not it
// has a controlling terminal: a script's run never takes the terminal over. Otherwise it uses the
// controlling terminal, unless it has none or that one cannot address the cursor.
std::unique_ptr<Host> ChooseHost() {
  std::unique_ptr<Host> host;
  if (::isatty(STDIN_FILENO) || ::isatty(STDOUT_FILENO)) host = TerminalHost::Open();
  if (!host) host = std::make_unique<StdioHost>();
  return host;
}

}  // namespace

int RunOn(Machine& machine, ProgramMain main) {
  int code = 0;
  try {
    main();
  } catch (const ProgramExit& exit) {
    code = exit.code;
  } catch (...) {
    Finish(machine, code);
    throw;
  }
  return Finish(machine, code);
}

int RunProgram(int argc, char** argv, ProgramMain main) {
  HoldClosedStandardDescriptors();
  std::error_code ec;
  std::string program_path = std::filesystem::read_symlink("/proc/self/exe", ec).string();
  std::string tail = CommandTailFrom(argc, argv);
  if (tail.size() > dos::kMaxCommandTail) {
    std::string notice = std::filesystem::path(program_path).filename().string() +
                         ": the command line is too long (" + std::to_string(tail.size()) +
                         " characters, at most " + std::to_string(dos::kMaxCommandTail) + ")\n";
    (void)!::write(STDERR_FILENO, notice.data(), notice.size());
    return kCommandLineRefusedStatus;
  }
  std::unique_ptr<Host> host = ChooseHost();
  Machine machine(*host);
  machine.command_tail = tail;
  LoadEnvironment(machine);
  machine.program_path = program_path;
  try {
    return RunOn(machine, main);
  } catch (const std::exception& e) {
    host->Notice(std::filesystem::path(machine.program_path).filename().string() + ": " + e.what());
    return kInternalFaultStatus;
  }
}

}  // namespace pc
