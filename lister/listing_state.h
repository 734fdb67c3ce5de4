// SPDX-License-Identifier: MIT
// The lister's program-wide state read from the command line, alive for the whole run.
#pragma once

#include <string>

namespace pakscan {

// The file specification searched for, upper-cased.
extern std::string FileSpec;
// Drive and directory of the full path FileSpec names, ending in a backslash; heading only.
extern std::string SpecDir;
// 'A' all files, 'C' compressed files only, 'U' uncompressed files only.
extern char ListOption;

// Starting values, so that every run begins fresh.
void ResetState();

}  // namespace pakscan
