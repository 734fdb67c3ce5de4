// SPDX-License-Identifier: MIT
// How a PAKSCAN run ends: the DOS listing's exit codes and the host scan's statuses.
#pragma once

#include <cstdint>

#include "pc/dos/process.h"
#include "pc/exit_status.h"

namespace pakscan {

// The listing. Every ending goes through DOS's end with exit code; a failed write to standard
// output ends with pc/dos/output_failure.h's codes, Ctrl-C with 255.
inline constexpr uint8_t kExitDone = 0;   // the listing finished
inline constexpr uint8_t kExitUsage = 0;  // the usage text was shown
inline constexpr uint8_t kExitError = 1;  // an error box ended the run

// The exit statuses of the scan. A failed write of the records ends it with the listing's status
// for a failed write to standard output (pc/dos/output_failure.h: 101 for a full disk, 6 for a
// closed standard output, ...), with one notice. A stop signal ends the program by that signal,
// once the records found until then are written (lister/scan_stop.h).
inline constexpr int kScanAllRead = 0;     // every file could be read
inline constexpr int kScanSomeUnread = 1;  // a file or directory could not be read
// A file or directory could not be read for want of memory (a directory with a listing too
// large to hold): the listing's status for memory that ran out.
inline constexpr int kScanOutOfMemory = pc::dos::kOutOfMemoryExitCode;
// The command line is not one the scan takes: the number every program here ends with for a
// command line refused before anything ran.
inline constexpr int kScanBadUsage = pc::kCommandLineRefusedStatus;

}  // namespace pakscan
