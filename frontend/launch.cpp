// SPDX-License-Identifier: MIT
#include "frontend/launch.h"

#include <optional>
#include <string>

#include "frontend/error_report.h"
#include "frontend/frame.h"
#include "frontend/program_state.h"
#include "pc/dos/process.h"
#include "pc/exec/exec.h"

namespace packdesk {

namespace {

// Runs the shared CommandText through the command interpreter. Launch checks the length, places
// the cursor and calls through LaunchHook, then leaves the outcome in ChildExitCode and NotRunFlag
// for the steps that follow.
constexpr std::string_view kRunSwitch = "/C ";
// What fits the interpreter's tail behind "/C ".
constexpr size_t kMaxCommandText = pc::dos::kMaxCommandTail - kRunSwitch.size();

bool InterpreterCouldNotRun(uint8_t exit_code) {
  return exit_code == pc::dos::kInterpreterNotFound ||
         exit_code == pc::dos::kInterpreterCannotStart;
}

}  // namespace

LaunchFunction LaunchHook = &pc::dos::Exec;

void Launch() {
  if (CommandText.size() > kMaxCommandText) {
    // The report names only the program, the text up to the first blank; without a blank, find
    // gives npos and the whole text is taken.
    ReportError(" CAN'T RUN " + CommandText.substr(0, CommandText.find(' ')) +
                    ": THE COMMAND IS LONGER THAN " + std::to_string(kMaxCommandText) +
                    " CHARACTERS. ",
                ExitStatus::kNotRun);
  }
  PlaceCursor(kOutputRow, kFirstColumn, CursorVisibility);
  std::string interpreter = pc::dos::Environment("COMSPEC").value_or("\\COMMAND.COM");
  std::string tail = std::string(kRunSwitch) + CommandText;
  uint8_t exit_code = 0;
  pc::dos::Status status = LaunchHook(interpreter, tail, exit_code);
  // The status tells whether the interpreter itself started; the exit code below tells how the
  // command inside it fared.
  if (!status.ok()) {
    ReportError(" CAN'T START " + interpreter + ": " + DosErrorText(status) + ". ",
                ExitStatus::kNotRun);
  }
  ChildExitCode = exit_code;
  if (InterpreterCouldNotRun(exit_code)) NotRunFlag = kTrue;
}

}  // namespace packdesk
