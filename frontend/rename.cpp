// SPDX-License-Identifier: MIT
#include "frontend/rename.h"

#include "frontend/error_report.h"
#include "frontend/fitted_line.h"
#include "pc/dos/directory.h"

namespace packdesk {

// Renames files through the replaceable RenameHook and words a failure as one report line;
// RenameOrReport joins the two.
RenameFunction RenameHook = &pc::dos::Rename;

pc::dos::Status RenameFile(const std::string& from, const std::string& to) {
  // The zero byte is added here, so names must come without it.
  return RenameHook(from + '\0', to + '\0');
}

std::string RenameFailure(const std::string& from, const std::string& to, pc::dos::Status status) {
  // Only the two names are shortened; the fixed words and the error text stay whole.
  return FittedLine(
      {{" CAN'T RENAME "}, Name(from), {" TO "}, Name(to), {": " + DosErrorText(status) + ". "}},
      kRowWidth);
}

void RenameOrReport(const std::string& from, const std::string& to) {
  pc::dos::Status status = RenameFile(from, to);
  if (!status.ok()) ReportError(RenameFailure(from, to, status), ExitStatus::kFileFailed);
}

}  // namespace packdesk
