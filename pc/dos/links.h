// Symbolic links, which DOS does not have: a program that is about to change a file can ask
// whether its name is one, and then leave it alone, since what a link points to may be anyone's
// file anywhere.
#pragma once

#include <string_view>

#include "pc/dos/status.h"

namespace pc::dos {

// Whether the entry under the name (its last component) is a symbolic link.
Status IsSymbolicLink(std::string_view name, bool& link);

}  // namespace pc::dos
