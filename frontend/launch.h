// SPDX-License-Identifier: MIT
// The launch convention: how PACKDESK starts every outside program.
#pragma once

#include <cstdint>
#include <string_view>

#include "pc/dos/status.h"

namespace packdesk {

// Runs a program with a command tail and waits for its end, as DOS program execution does.
using LaunchFunction = pc::dos::Status (*)(std::string_view program, std::string_view tail,
                                           uint8_t& exit_code);

// What Launch starts the command interpreter with: pc::dos::Exec, unless a test has put a
// stand-in for the child here.
extern LaunchFunction LaunchHook;

// Puts the cursor on row 4, column 1 and runs CommandText through the command interpreter (COMSPEC,
// else "\COMMAND.COM", with "/C"), waiting for its end. The keys the child is to read are stuffed
// beforehand by the caller. The exit code is kept in ChildExitCode; when it is the interpreter's
// own for a program that it did not find or could not start, NotRunFlag is set and the run goes
// on as it would have. A command that is too long, or an interpreter that cannot be started,
// ends the run with an error report.
void Launch();

}  // namespace packdesk
