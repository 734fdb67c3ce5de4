// Entry points that run a DOS program's main procedure on the emulated PC.
#pragma once

#include "pc/machine.h"

namespace pc {

using ProgramMain = void (*)();

// Runs the program on a machine that is already set up (tests), returns its exit code. Handles
// left open are closed and the host is told that the program has ended.
int RunOn(Machine& machine, ProgramMain main);

// Runs the program as this process: the real terminal (or, without one, standard input and
// output), the command tail from argv, the environment from the host's. Returns the exit status.
int RunProgram(int argc, char** argv, ProgramMain main);

}  // namespace pc
