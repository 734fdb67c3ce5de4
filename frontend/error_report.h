// SPDX-License-Identifier: MIT
// Error reports: what PACKDESK shows when a step that must work does not (a program that cannot
// be started, a rename that fails), before it ends the run with a failure status.
#pragma once

#include <string>

#include "frontend/frame.h"
#include "pc/dos/status.h"

namespace packdesk {

// "DOS ERROR n (NAME)" for a failed DOS call.
std::string DosErrorText(pc::dos::Status status);

// Writes the message as a blinking line on the error row, then ends the run without dating any
// file, with the status that names what failed.
[[noreturn]] void ReportError(const std::string& message, ExitStatus status);

}  // namespace packdesk
