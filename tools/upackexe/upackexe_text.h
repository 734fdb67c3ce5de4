// SPDX-License-Identifier: MIT
// The texts that UPACKEXE prints (French, UTF-8). Rows that another program reads back from the
// screen stay within 80 columns.
#pragma once

#include <cstdint>
#include <string>

#include "tools/upackexe/unpack.h"

namespace upackexe {

// What went wrong, as the rest of a row that starts with "Erreur : ".
std::string FailureText(Failure failure);

// The row for a packed file with data behind its image: split at blanks, token 5 is the counted
// size and token 11 the expected size.
std::string OverlayRow(uint32_t counted, uint32_t expected);

}  // namespace upackexe
