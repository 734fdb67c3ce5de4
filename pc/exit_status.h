// SPDX-License-Identifier: MIT
// Exit statuses that the emulated PC itself ends a program with, whatever the program: numbers no
// program here uses for a meaning of its own.
#pragma once

#include <cstdint>

namespace pc {

// The command line is refused before the program starts: longer than any program here is handed,
// or (for a host-level option) not one the program takes.
inline constexpr uint8_t kCommandLineRefusedStatus = 64;
// The terminal has fewer than 80 columns or 24 rows, the least the 80 by 25 screen is drawn on
// (row 25 may go unseen); nothing was done.
inline constexpr uint8_t kTerminalTooSmallStatus = 10;
// The program stopped on a fault of its own (an exception that reached its entry point).
inline constexpr uint8_t kInternalFaultStatus = 70;

}  // namespace pc
