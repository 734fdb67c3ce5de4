// SPDX-License-Identifier: MIT
// Rows on standard output.
#include "tools/common/tool_rows.h"

#include <iostream>
#include <string>

namespace tools {
namespace {

constexpr std::string_view kNothingChanged = "Aucun fichier n'a été modifié.";

}  // namespace

void Say(std::string_view row) {
  std::cout << row << '\n';
}

void SayCause(const FileError& cause) {
  std::string row = "(";
  row += cause.Text();
  row += ')';
  Say(row);
}

ExitStatus Refuse(std::string_view row) {
  Say(row);
  Say(kNothingChanged);
  return ExitStatus::kNothingDone;
}

ExitStatus Fail(std::string_view row) {
  Say(row);
  Say(kNothingChanged);
  return ExitStatus::kFailed;
}

ExitStatus Fail(std::string_view row, const FileError& cause) {
  Say(row);
  SayCause(cause);
  Say(kNothingChanged);
  return ExitStatus::kFailed;
}

}  // namespace tools
