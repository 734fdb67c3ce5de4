// The rows that UPACKEXE and COMTOEXE print on the screen, and their exit codes.
#pragma once

#include <string_view>

#include "tools/common/file_result.h"

namespace tools {

enum ExitCode { kOk = 0, kFailed = 1, kUsage = 2 };

// Prints `row` as one screen row.
void Say(std::string_view row);

// Prints the failed file step `cause`, in brackets, as one row.
void SayCause(const FileError& cause);

// Prints `row` and the row saying that no file was changed; gives kFailed.
int Refuse(std::string_view row);

// Prints `row`, the failed file step in brackets and the row saying that no file was changed;
// gives kFailed.
int Refuse(std::string_view row, const FileError& cause);

}  // namespace tools
