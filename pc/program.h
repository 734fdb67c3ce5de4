// SPDX-License-Identifier: MIT
// Entry points that run a DOS program's main procedure on the emulated PC.
#pragma once

#include "pc/machine.h"

namespace pc {

using ProgramMain = void (*)();

// Runs the program on a machine that is already set up (tests), returns its exit code. Handles
// left open are closed and the host is told that the program has ended.
int RunOn(Machine& machine, ProgramMain main);

// Runs the program as this process: the controlling terminal, or standard input and output when
// neither of them is a terminal, when there is no controlling terminal, or when it cannot address
// the cursor; the command tail from argv, the environment from the host's. Returns the exit
// status.
int RunProgram(int argc, char** argv, ProgramMain main);

}  // namespace pc
