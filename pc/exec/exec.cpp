// SPDX-License-Identifier: MIT
#include "pc/exec/exec.h"

#include <cerrno>
#include <filesystem>
#include <map>

#include "dosname/letter_case.h"
#include "pc/bios/keyboard.h"
#include "pc/dos/dos_paths.h"
#include "pc/dos/service.h"
#include "pc/exec/child_run.h"
#include "pc/host/cp437.h"
#include "pc/hw/bda.h"
#include "pc/machine.h"

namespace pc::dos {

namespace {

constexpr std::string_view kInterpreterName = "\\COMMAND.COM";  // 4B00h's name for the interpreter
constexpr std::string_view kInterpreterFile = "command.com";
// Where an installed program finds the interpreter: relative to the program's own directory.
constexpr std::string_view kInstalledInterpreterDir = PACKDESK_INSTALLED_INTERPRETER_DIR;

// What the child's terminal is: a terminal type libvterm understands, and its size.
const std::map<std::string, std::string> kTerminalEnvironment{
    {"TERM", "xterm"}, {"COLUMNS", "80"}, {"LINES", "25"}};

bool IsInterpreter(std::string_view name) {
  if (name.size() >= 2 && name[1] == ':') name.remove_prefix(2);  // the drive
  return dosname::SameDosName(name, kInterpreterName);
}

// The interpreter's host file: beside the running program (as in the build tree), else in the
// installed place seen from the program's directory. The search path is never asked.
std::filesystem::path InterpreterFile(const std::filesystem::path& program_path) {
  const std::filesystem::path directory = program_path.parent_path();
  const std::filesystem::path beside = directory / kInterpreterFile;
  std::error_code ec;
  if (std::filesystem::exists(beside, ec)) return beside;
  return (directory / kInstalledInterpreterDir / kInterpreterFile).lexically_normal();
}

// The host file for a DOS program name: the interpreter is the running program's own; other
// names go through the DOS name mapping.
Status HostProgram(const Machine& machine, std::string_view name, std::filesystem::path& path) {
  if (IsInterpreter(name)) {
    if (machine.program_path.empty()) return Status::Failure(Error::kFileNotFound);
    path = InterpreterFile(machine.program_path);
    return Status::Success();
  }
  return WithCriticalErrors([&]() -> Attempt {
    DosPath target = ResolveDosName(name);
    if (!target.ok()) return NameFailure(target, Error::kFileNotFound);
    if (!target.exists) return Status::Failure(Error::kFileNotFound);
    path = target.path;
    return Status::Success();
  });
}

// The child's argv: its name, then the command tail split at blanks. No shell sees the words.
std::vector<std::string> Arguments(const std::filesystem::path& program, std::string_view tail) {
  std::vector<std::string> arguments{program.filename().string()};
  size_t pos = 0;
  while (pos < tail.size()) {
    size_t end = tail.find(' ', pos);
    if (end == std::string_view::npos) end = tail.size();
    if (end > pos) arguments.push_back(Cp437ToUtf8(tail.substr(pos, end - pos)));
    pos = end + 1;
  }
  return arguments;
}

std::vector<std::string> Environment(const Machine& machine) {
  std::map<std::string, std::string> variables;
  for (const auto& [name, value] : machine.environment) {
    variables[Cp437ToUtf8(name)] = Cp437ToUtf8(value);
  }
  for (const auto& [name, value] : kTerminalEnvironment) variables[name] = value;
  std::vector<std::string> entries;
  for (const auto& [name, value] : variables) entries.push_back(name + "=" + value);
  return entries;
}

// Empties the type-ahead buffer; returns the key words it held, oldest first.
std::vector<uint16_t> TakeTypeAhead(Memory& memory) {
  std::vector<uint16_t> keys;
  uint16_t head = memory.Read16(bda::kSegment, bda::kKeyHead);
  uint16_t tail = memory.Read16(bda::kSegment, bda::kKeyTail);
  while (head != tail) {
    keys.push_back(memory.Read16(bda::kSegment, head));
    head = static_cast<uint16_t>(head + 2);
    if (head >= bda::kKeyBufferEnd) head = bda::kKeyBuffer;
  }
  memory.Write16(bda::kSegment, bda::kKeyHead, tail);
  return keys;
}

void ReturnTypeAhead(Memory& memory, const std::vector<uint16_t>& keys) {
  uint8_t shift = memory.Read8(bda::kSegment, bda::kShiftFlags);
  for (uint16_t word : keys) bios::StoreKey({word, shift});
}

Error ErrorFor(int error) {
  switch (error) {
    case ENOENT:
      return Error::kFileNotFound;
    case ENOTDIR:
    case ELOOP:
    case ENAMETOOLONG:
      return Error::kPathNotFound;
    case EACCES:
    case EPERM:
    case EISDIR:
    case ETXTBSY:
      return Error::kAccessDenied;
    case ENOEXEC:
    case ELIBBAD:
      return Error::kBadFormat;
    case E2BIG:
      return Error::kBadEnvironment;
    case EMFILE:
    case ENFILE:
      return Error::kTooManyOpenFiles;
    default:  // ENOMEM, EAGAIN: no room to load the program
      return Error::kInsufficientMemory;
  }
}

}  // namespace

Status Exec(std::string_view program, std::string_view tail, uint8_t& exit_code) {
  BeginCall();
  program = program.substr(0, program.find('\0'));
  if (tail.size() > kMaxCommandTail) return Status::Failure(Error::kBadFormat);
  Machine& machine = Machine::Current();
  std::filesystem::path path;
  if (Status found = HostProgram(machine, program, path); !found.ok()) return found;

  exec::ChildProgram child{path.string(), Arguments(path, tail), Environment(machine)};
  machine.TakeOver();
  machine.Present();  // the user sees the screen the child starts on
  exec::ChildOutcome outcome = exec::RunChild(machine, child, TakeTypeAhead(machine.memory()));
  ReturnTypeAhead(machine.memory(), outcome.unread_keys);
  if (outcome.start_error != 0) return Status::Failure(ErrorFor(outcome.start_error));
  exit_code = outcome.exit_code;
  return Status::Success();
}

}  // namespace pc::dos
