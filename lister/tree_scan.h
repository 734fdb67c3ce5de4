// The scan of host files and directory trees: every file named, and every file whose name ends in
// ".EXE" (in any letter case) in the directories named, and with `recursive` in all directories
// below them, gets a record that passes the filter.
//
// Order: the paths in the order given; within a directory its entries in byte order of their
// names, a subdirectory's records at its place among them (depth first). Only one directory's
// entries are held per level, so memory grows with the depth and the largest directory, not with
// the tree.
//
// Symbolic links: a path given is followed; links met in directories are passed over unless
// `follow` is set. A directory that is its own ancestor (a loop through links or mounts) is not
// entered again; a notice says so.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "lister/scan_record.h"

namespace pakscan {

struct ScanSettings {
  RecordFormat format = RecordFormat::kLine;
  char filter = 'A';  // 'A' every file, 'C' LZEXE-compressed only, 'U' all others
  bool recursive = false;
  bool follow = false;
};

enum class ScanOutcome : uint8_t {
  kAllRead,       // every file and directory could be read
  kSomeUnread,    // at least one could not; each has its message
  kOutputFailed,  // the records could not be written; the scan stopped
};

// Scans the paths, writing the records to `out` and one message per failure to `errors`.
ScanOutcome ScanPaths(const std::vector<std::string>& paths, const ScanSettings& settings,
                      std::FILE* out, std::FILE* errors);

}  // namespace pakscan
