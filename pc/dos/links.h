// SPDX-License-Identifier: MIT
// Links, which DOS does not have: a program that is about to change a file can ask whether its
// name is a symbolic link, and then leave it alone, since what a link points to may be anyone's
// file anywhere; and whether other names lead to the same file, which a file put in its place
// would not reach.
#pragma once

#include <cstdint>
#include <string_view>

#include "pc/dos/status.h"

namespace pc::dos {

struct EntryLinks {
  bool symbolic = false;    // the entry under the name (its last component) is a symbolic link
  uint32_t hard_links = 0;  // the names the entry has, its own included
};

// What links the entry under the name has.
Status GetEntryLinks(std::string_view name, EntryLinks& links);

}  // namespace pc::dos
