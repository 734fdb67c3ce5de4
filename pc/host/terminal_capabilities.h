// SPDX-License-Identifier: MIT
// What the user's terminal can do, as its terminfo entry (for TERM) says: whether it addresses
// the cursor, which full-screen drawing needs, and how many colours it shows.
#pragma once

#include <optional>

namespace pc {

struct TerminalCapabilities {
  bool addresses_cursor = false;  // it has `cup`
  int colours = 0;                // its `colors`; 0 when it has none
};

// The capabilities of the terminal that TERM names, or none when TERM is unset, empty or names a
// terminal that terminfo does not know.
std::optional<TerminalCapabilities> CapabilitiesOfTerm();

// Whether the user asked for no colours: NO_COLOR present and not empty.
bool NoColorAsked();

}  // namespace pc
