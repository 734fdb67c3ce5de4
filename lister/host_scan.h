// PAKSCAN on the host: the long options that ask for a scan of host files and directory trees
// instead of the listing on the emulated PC, and that scan's run.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

#include "hostopts/long_options.h"
#include "pc/dos/process.h"
#include "pc/exit_status.h"

namespace pakscan {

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

// --recursive, --follow, --format=tsv|json.
extern const std::vector<hostopts::LongOption> kHostScanOptions;

// Whether the command line asks for the host scan.
bool WantsHostScan(const hostopts::CommandLine& line);

// Writes the message and the short usage of the host scan to `errors`; gives kScanBadUsage.
int HostUsageError(const std::string& message, std::FILE* errors);

// Runs the scan the command line asks for: the filters /A /C /U (in either case, before "--")
// and the paths (the current directory, ".", when none). Gives the exit status.
int RunHostScan(const hostopts::CommandLine& line, std::FILE* out, std::FILE* errors);

}  // namespace pakscan
