// SPDX-License-Identifier: MIT
// The rows that UPACKEXE and COMTOEXE print on the screen, and how each kind of ending ends.
#pragma once

#include <string_view>

#include "tools/common/exit_status.h"
#include "tools/common/file_result.h"

namespace tools {

// Prints `row` as one screen row.
void Say(std::string_view row);

// Prints the failed file step `cause`, in brackets, as one row.
void SayCause(const FileError& cause);

// A refusal: prints `row` and the row saying that no file was changed; gives kNothingDone.
ExitStatus Refuse(std::string_view row);

// A failure (a file that cannot be read or written, or is damaged): prints `row` and the row
// saying that no file was changed; gives kFailed.
ExitStatus Fail(std::string_view row);

// A failed file step: prints `row`, the step's cause in brackets and the row saying that no
// file was changed; gives kFailed.
ExitStatus Fail(std::string_view row, const FileError& cause);

}  // namespace tools
