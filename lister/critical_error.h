// SPDX-License-Identifier: MIT
// The lister's critical-error handler: a drive that is not ready or write-protected never asks the
// user; the DOS call that met it fails, and the error's number is kept for the run-time error code.
#pragma once

#include <cstdint>

#include "pc/dos/status.h"

namespace pakscan {

// Installs the handler (interrupt 24h) and forgets any earlier critical error.
void InstallCriticalErrorHandler();

// The run-time error number of a failed DOS call: 150 plus the critical-error number when the call
// failed through the handler, else the DOS error code.
uint8_t RunTimeError(pc::dos::Status status);

}  // namespace pakscan
