// SPDX-License-Identifier: MIT
// What COMTOEXE prints that PACKDESK reads back from the screen (see phrases/lzexe.h for how).
#pragma once

#include <string_view>

namespace phrases::comtoexe {

// The refusal of a COM file that has an EXE header.
inline constexpr std::string_view kAlreadyExe = "semble déjà être un fichier EXE";

}  // namespace phrases::comtoexe
