// SPDX-License-Identifier: MIT
// The scan of host files and directory trees: every file named, and every file whose name ends in
// ".EXE" (in any letter case) in the directories named, and with `recursive` in all directories
// below them, gets a record that passes the filter.
//
// Order: the paths in the order given; within a directory its entries in byte order of their
// names, a subdirectory's records at its place among them (depth first). Only one directory's
// entries are held per level, so memory grows with the depth and the largest directory, not with
// the tree. The walk keeps its place on the heap (lister/directory_stack.h), so any depth is
// scanned, with at most `open_directories` descriptors of directories open besides the one of
// each path named.
//
// Symbolic links: a path given is followed; links met in directories are passed over unless
// `follow` is set. A directory that is its own ancestor (a loop through links or mounts) is not
// entered again; a notice says so.
//
// The records reach `out` whole (lister/record_output.h). A stop signal (lister/scan_stop.h) or
// a failed write ends the scan after the record it is on.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "lister/path_list.h"
#include "lister/scan_record.h"

namespace pakscan {

// Descriptors of directories that a scan holds open at most besides those of the paths named.
inline constexpr size_t kOpenDirectories = 32;

struct ScanSettings {
  RecordStyle style = {};
  char filter = 'A';  // 'A' every file, 'C' LZEXE-compressed only, 'U' all others
  bool recursive = false;
  bool follow = false;
  bool progress =
      true;  // a progress line when standard error is a terminal (lister/scan_progress.h)
  bool archives = false;  // archives opened, their members scanned (lister/archive_scan.h)
  bool summary = false;   // the counts by kind on standard error at the end (lister/scan_summary.h)
  size_t open_directories = kOpenDirectories;  // at least 1
};

enum class ScanOutcome : uint8_t {
  kAllRead,       // every file and directory could be read
  kSomeUnread,    // at least one could not; each has its message
  kOutOfMemory,   // a directory's listing (or more) did not fit in memory; each has its message
  kOutputFailed,  // the records could not be written; the scan stopped
  kStopped,       // a stop signal came; the scan stopped after a whole record
};

struct ScanResult {
  ScanOutcome outcome = ScanOutcome::kAllRead;
  int write_error = 0;  // the errno of the write to `out` that failed, or 0
};

// Scans the paths, writing the records to `out` and one message per failure to `errors` (none
// for a failed write to `out`: the result has it); with the TSV and JSON formats each failure
// has its error record too (lister/scan_record.h).
// A list of paths that could not be read (lister/path_list.h) counts as a file not read.
ScanResult ScanPaths(PathList& paths, const ScanSettings& settings, std::FILE* out,
                     std::FILE* errors);

}  // namespace pakscan
