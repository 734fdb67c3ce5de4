// SPDX-License-Identifier: MIT
// Renaming the files around the outside programs' runs, through DOS's rename.
#pragma once

#include <string>
#include <string_view>

#include "pc/dos/status.h"

namespace packdesk {

// Renames a file, as DOS's rename does (names ending with their zero byte).
using RenameFunction = pc::dos::Status (*)(std::string_view from, std::string_view to);

// What RenameFile renames with: pc::dos::Rename, unless a test watches the renames here.
extern RenameFunction RenameHook;

// Renames a file (names without their zero byte).
pc::dos::Status RenameFile(const std::string& from, const std::string& to);

// The blinking report line for a rename that failed, naming both files and the DOS error.
std::string RenameFailure(const std::string& from, const std::string& to, pc::dos::Status status);

// Renames a file; when that fails, reports it and ends the run with the failure status, leaving
// every file as it is.
void RenameOrReport(const std::string& from, const std::string& to);

}  // namespace packdesk
