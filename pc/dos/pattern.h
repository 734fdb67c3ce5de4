// SPDX-License-Identifier: MIT
// DOS's wildcard rules for directory searches.
#pragma once

#include <string_view>

namespace pc::dos {

// True when a name (code page 437) matches a search pattern, without regard to case. Pattern and
// name each split at their last dot into a name part and an extension part ("." and ".." are
// name parts alone); each part matches by itself: "?" stands for one character or for none at
// the end of the part, "*" for the rest of the part (what follows it in that part is not looked
// at). So "*.*" matches every name, "*" and "*." the names without an extension.
bool MatchesDosPattern(std::string_view pattern, std::string_view name);

}  // namespace pc::dos
