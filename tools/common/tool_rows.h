// SPDX-License-Identifier: MIT
// The rows that UPACKEXE and COMTOEXE print on the screen (on the stream their run is given),
// and how each kind of ending ends.
#pragma once

#include <ostream>
#include <string_view>

#include "tools/common/exit_status.h"
#include "tools/common/file_result.h"

namespace tools {

// Prints `row` on `out` as one screen row.
void Say(std::ostream& out, std::string_view row);

// Prints the failed file step `cause`, in brackets, as one row.
void SayCause(std::ostream& out, const FileError& cause);

// A refusal: prints `row` and the row saying that no file was changed; gives kNothingDone.
ExitStatus Refuse(std::ostream& out, std::string_view row);

// A failure (a file that cannot be read or written, or is damaged): prints `row` and the row
// saying that no file was changed; gives kFailed.
ExitStatus Fail(std::ostream& out, std::string_view row);

// A failed file step: prints `row`, the step's cause in brackets and the row saying that no
// file was changed; gives kFailed.
ExitStatus Fail(std::ostream& out, std::string_view row, const FileError& cause);

}  // namespace tools
