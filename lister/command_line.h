// SPDX-License-Identifier: MIT
// Reading the command line into FileSpec, SpecDir and ListOption.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pakscan {

inline constexpr size_t kMaxSpecDir = 67;  // longest SpecDir

// The words of a command tail, split at every character of code 32 or less; no quoting.
std::vector<std::string> SplitParameters(std::string_view tail);

// Fills FileSpec, SpecDir and ListOption from the DOS command tail; ends the run through
// ShowUsage for a help request or an option letter other than A, C and U.
void ParseCommandLine();

}  // namespace pakscan
