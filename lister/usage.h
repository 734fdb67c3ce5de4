// The usage text, shown for a help request or an unknown option.
#pragma once

#include <cstdint>

namespace pakscan {

inline constexpr uint8_t kExitUsage = 0;  // exit code after the usage text

// Writes the usage text to `Out` and ends the program.
[[noreturn]] void ShowUsage();

}  // namespace pakscan
