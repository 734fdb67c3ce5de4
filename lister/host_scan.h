// SPDX-License-Identifier: MIT
// PAKSCAN on the host: the long options that ask for a scan of host files and directory trees
// instead of the listing on the emulated PC, and that scan's run.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

#include "hostopts/long_options.h"

namespace pakscan {

// --recursive, --follow, --format=tsv|json, --files-from=FILE, --null.
extern const std::vector<hostopts::LongOption> kHostScanOptions;

// Whether the command line asks for the host scan.
bool WantsHostScan(const hostopts::CommandLine& line);

// Writes the message and the short usage of the host scan to `errors`; gives kScanBadUsage.
int HostUsageError(const std::string& message, std::FILE* errors);

// Runs the scan the command line asks for: the filters /A /C /U (in either case, before "--")
// and the paths (the current directory, ".", when none and no --files-from); a list of paths
// "-" is read from `input`. Gives the exit status.
int RunHostScan(const hostopts::CommandLine& line, std::FILE* input, std::FILE* out,
                std::FILE* errors);

}  // namespace pakscan
