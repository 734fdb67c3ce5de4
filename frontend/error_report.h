// Error reports: what PACKDESK shows when a step that must work does not (a program that cannot
// be started, a rename that fails), before it ends the run with a failure status.
#pragma once

#include <string>

#include "pc/dos/status.h"

namespace packdesk {

// "DOS ERROR n (NAME)" for a failed DOS call.
std::string DosErrorText(pc::dos::Status status);

// Writes the message as a blinking line on the error row, then ends the run without dating any
// file, with the failure status.
[[noreturn]] void ReportError(const std::string& message);

}  // namespace packdesk
