// SPDX-License-Identifier: MIT
// The framed one-line message: the heading of the listing and the error box that ends a run.
#pragma once

#include <cstdint>

#include <string_view>

namespace pakscan {

// Writes the text framed in a box to `Out`; with `beep` set, then sounds the speaker.
void ShowBox(std::string_view text, bool beep);

// Reports the message in an error box with a beep and ends the program with kExitError.
[[noreturn]] void FatalError(std::string_view message);

}  // namespace pakscan
