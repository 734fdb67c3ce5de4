#include "frontend/rename.h"

#include "frontend/error_report.h"
#include "pc/dos/directory.h"

namespace packdesk {

RenameFunction RenameHook = &pc::dos::Rename;

pc::dos::Status RenameFile(const std::string& from, const std::string& to) {
  return RenameHook(from + '\0', to + '\0');
}

std::string RenameFailure(const std::string& from, const std::string& to, pc::dos::Status status) {
  return " CAN'T RENAME " + from + " TO " + to + ": " + DosErrorText(status) + ". ";
}

void RenameOrReport(const std::string& from, const std::string& to) {
  pc::dos::Status status = RenameFile(from, to);
  if (!status.ok()) ReportError(RenameFailure(from, to, status), ExitStatus::kFileFailed);
}

}  // namespace packdesk
