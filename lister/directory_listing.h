// SPDX-License-Identifier: MIT
// A directory's entries as the host scan reads them: all at once, "." and ".." left out, in byte
// order of their names.
#pragma once

#include <string>
#include <vector>

namespace pakscan {

struct DirectoryEntry {
  std::string name;
  unsigned char type;  // the d_type the directory gave (DT_UNKNOWN when it tells none)
};

// Reads the entries of the open directory `fd` into `entries`; `fd` stays open, read to its end.
// Gives 0, or the errno of the failure: with an error while reading, the entries read until
// then; ENOMEM when the listing does not fit in memory, none.
int ReadEntries(int fd, std::vector<DirectoryEntry>& entries);

}  // namespace pakscan
