// SPDX-License-Identifier: MIT
// DOS process services: end with an exit code (function 4Ch), the command tail and environment
// of the program's PSP, and the clean-up when a program ends.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pc::dos {

[[noreturn]] void Terminate(uint8_t code);  // 4Ch

// The run-time error of a program whose memory request cannot be met (a heap overflow): the exit
// code it ends with.
inline constexpr uint8_t kOutOfMemoryExitCode = 203;

// The command tail (PSP:81h) without its closing carriage return, code page 437.
std::string_view CommandTail();
// A variable of the environment block, code page 437.
std::optional<std::string> Environment(std::string_view name);

// Closes every handle the program left open (writing the dates and times set on them) and puts
// the break and critical-error vectors back to the system's own; run when the program ends.
void EndProgram();

}  // namespace pc::dos
