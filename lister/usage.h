// SPDX-License-Identifier: MIT
// The usage text, shown for a help request or an unknown option.
#pragma once

#include <cstdint>

namespace pakscan {

// Writes the usage text to `Out` and ends the program.
[[noreturn]] void ShowUsage();

}  // namespace pakscan
