// SPDX-License-Identifier: MIT
#include "frontend/error_report.h"

#include <string_view>

#include "frontend/frame.h"

namespace packdesk {

namespace {

using pc::dos::Error;

// Returns views of string literals, which stay valid after the call; an empty view means the code
// has no name here.
std::string_view ErrorName(Error error) {
  switch (error) {
    case Error::kInvalidFunction:
      return "INVALID FUNCTION";
    case Error::kFileNotFound:
      return "FILE NOT FOUND";
    case Error::kPathNotFound:
      return "PATH NOT FOUND";
    case Error::kTooManyOpenFiles:
      return "TOO MANY OPEN FILES";
    case Error::kAccessDenied:
      return "ACCESS DENIED";
    case Error::kInvalidHandle:
      return "INVALID HANDLE";
    case Error::kInsufficientMemory:
      return "INSUFFICIENT MEMORY";
    case Error::kBadEnvironment:
      return "BAD ENVIRONMENT";
    case Error::kBadFormat:
      return "BAD FORMAT";
    case Error::kInvalidDrive:
      return "INVALID DRIVE";
    case Error::kNotSameDevice:
      return "NOT SAME DEVICE";
    case Error::kNoMoreFiles:
      return "NO MORE FILES";
    case Error::kWriteProtected:
      return "WRITE-PROTECTED";
    case Error::kNotReady:
      return "DRIVE NOT READY";
    case Error::kSharingViolation:
      return "SHARING VIOLATION";
    case Error::kFileExists:
      return "FILE EXISTS";
    default:
      return "";
  }
}

}  // namespace

// The number is printed in decimal from ax, with the name behind it only when ErrorName knows one:
// code 5 gives "DOS ERROR 5 (ACCESS DENIED)", an unlisted 31 just "DOS ERROR 31".
std::string DosErrorText(pc::dos::Status status) {
  std::string text = "DOS ERROR " + std::to_string(status.ax);
  std::string_view name = ErrorName(status.error());
  if (!name.empty()) text += " (" + std::string(name) + ")";
  return text;
}

// Prints first because ClosingWithoutRestore does not return. The compressor scan's refusals close
// through ClosingSequence instead, so this one is for endings where no file date is to be put
// back.
void ReportError(const std::string& message, ExitStatus status) {
  PrintError(message);
  ClosingWithoutRestore(status);
}

}  // namespace packdesk
