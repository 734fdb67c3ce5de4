// SPDX-License-Identifier: MIT
// Ordinary console output: lines written to standard output from where the cursor stands.
#pragma once

#include <string>

namespace packdesk {

// Writes the text and a new line (CR LF) to DOS standard output.
void ConsoleLine(const std::string& text);

}  // namespace packdesk
