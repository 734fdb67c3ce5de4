// SPDX-License-Identifier: MIT
// Rows on the run's output stream.
#include "tools/common/tool_rows.h"

#include <string>

namespace tools {
namespace {

// Prints the rows of an ending in a fixed order: the given row, the cause if there is one, then
// kNothingChanged. Refuse and Fail also return the exit status, so a caller can end with them
// directly, but only while no file has been changed.
constexpr std::string_view kNothingChanged = "Aucun fichier n'a été modifié.";

}  // namespace

void Say(std::ostream& out, std::string_view row) {
  out << row << '\n';
}

void SayCause(std::ostream& out, const FileError& cause) {
  std::string row = "(";
  row += cause.Text();
  row += ')';
  Say(out, row);
}

ExitStatus Refuse(std::ostream& out, std::string_view row) {
  Say(out, row);
  Say(out, kNothingChanged);
  return ExitStatus::kNothingDone;
}

ExitStatus Fail(std::ostream& out, std::string_view row) {
  Say(out, row);
  Say(out, kNothingChanged);
  return ExitStatus::kFailed;
}

ExitStatus Fail(std::ostream& out, std::string_view row, const FileError& cause) {
  Say(out, row);
  SayCause(out, cause);
  Say(out, kNothingChanged);
  return ExitStatus::kFailed;
}

}  // namespace tools
