// SPDX-License-Identifier: MIT
// Paths of the file specification: its full form with drive and directory, and its directory part.
#pragma once

#include <string>
#include <string_view>

namespace pakscan {

// The full path a specification names: drive letter and colon, the drive's current directory
// before a relative path, "." and ".." steps resolved (".." never removes the drive), letters
// upper-cased, steps separated by backslashes. A "/" separates steps like a backslash: on this
// platform host paths begin with it.
std::string FullPath(std::string_view spec);

// The path up to and including its last backslash, slash or colon; empty for a bare name.
std::string_view DirectoryPart(std::string_view path);

}  // namespace pakscan
