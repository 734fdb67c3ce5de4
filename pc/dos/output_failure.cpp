// SPDX-License-Identifier: MIT
#include "pc/dos/output_failure.h"

#include "pc/dos/service.h"

namespace pc::dos {

// Turns a failed write's host error into an exit code and its message; the full-disk test comes
// first because HostFailure would report ENOSPC as access denied.
uint8_t OutputRunTimeError(int host_error) {
  if (DiskFull(host_error)) return kRunTimeDiskFull;
  Attempt failure = HostFailure(host_error, Transfer::kWrite);
  // A write fault, 0Ah, gives 150 + 10 = 160.
  if (failure.critical) return static_cast<uint8_t>(kRunTimeCriticalBase + failure.critical->code);
  return static_cast<uint8_t>(failure.status.ax);
}

std::string OutputFailureNotice(std::string_view program, uint8_t code) {
  return std::string(program) + ": write error " + std::to_string(code) + " on standard output";
}

}  // namespace pc::dos
