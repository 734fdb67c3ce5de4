// SPDX-License-Identifier: MIT
#include "lister/usage.h"

#include <string_view>

#include "lister/exit_status.h"
#include "lister/output.h"
#include "pc/dos/process.h"

namespace pakscan {

namespace {

// Holds the usage text as a table and prints it line by line to the shared output, then ends the
// program with the usage exit status. The first entry is only the BEL control character, so the
// terminal beeps before the text begins.
constexpr std::string_view kUsageLines[] = {
    "\a",
    "Simple utility to show which .EXE files have been compressed by the LZEXE.EXE",
    "program (versions 0.90 and 0.91).  The output is redirectable.",
    "Version 1.0 (c) the PAKSCAN authors  Usage is:",
    "",
    "   PAKSCAN [filespec]  {/option}",
    "",
    "where [filespec] can take wildcards, and the options are:",
    "",
    "  A  -- show All specified files [default]",
    "  C  -- show only Compressed files",
    "  U  -- show only Uncompressed files",
    "",
};

}  // namespace

void ShowUsage() {
  for (std::string_view line : kUsageLines) Out.WriteLine(line);
  // Has to stay the last step: ShowUsage is [[noreturn]], so control must not run off its end.
  pc::dos::Terminate(kExitUsage);
}

}  // namespace pakscan
