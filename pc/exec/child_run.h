// SPDX-License-Identifier: MIT
// A child program on a pseudo-terminal of its own, 80x25: its output is drawn into the emulated
// screen as it arrives, what the user types goes to it, and the input it leaves unread comes back.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pc/machine.h"

namespace pc::exec {

struct ChildProgram {
  std::string path;                      // host path of the program file
  std::vector<std::string> arguments;    // argv, from argv[0] on (UTF-8)
  std::vector<std::string> environment;  // "NAME=value" (UTF-8)
};

struct ChildOutcome {
  int start_error = 0;  // errno when the program could not be started
  uint8_t exit_code = 0;
  std::vector<uint16_t> unread_keys;  // key words of the input the child did not read
};

// Runs the program with the given keys as its first input, as if typed, and waits for its end.
ChildOutcome RunChild(Machine& machine, const ChildProgram& program,
                      const std::vector<uint16_t>& keys);

}  // namespace pc::exec
