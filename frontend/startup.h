// SPDX-License-Identifier: MIT
// PACKDESK's start-up: program-wide state, colour scheme, command line, dispatch, usage screen.
#pragma once

namespace packdesk {

// The program's entry: reads the command line and runs the workflow it asks for. Never returns;
// every workflow ends the program.
void PackdeskMain();

// Writes the usage text to the console, shows the cursor and ends the program.
[[noreturn]] void UsageScreen();

}  // namespace packdesk
