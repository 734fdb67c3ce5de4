// SPDX-License-Identifier: MIT
// What UNLZEXE prints that PACKDESK reads back from the screen (see phrases/lzexe.h for how).
#pragma once

#include <string_view>

namespace phrases::unlzexe {

// The refusal of a file it does not decompress; it leads its row, so that a long name cannot
// push it off the screen row.
inline constexpr std::string_view kRefusal = "not LZEXE file";

}  // namespace phrases::unlzexe
