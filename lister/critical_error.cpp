// SPDX-License-Identifier: MIT
#include "lister/critical_error.h"

#include "pc/dos/interrupts.h"
#include "pc/dos/output_failure.h"

namespace pakscan {

namespace {

// Turns a DOS critical error into a failed call: the handler saves the low byte of DI here and
// answers "fail" in AL, and RunTimeError later adds the saved number to its base for a call that
// failed this way.
uint8_t last_critical_error = 0;

void FailCriticalError(pc::IsrRegs& regs) {
  last_critical_error = static_cast<uint8_t>(regs.di & 0xFF);
  regs.ax = static_cast<uint16_t>((regs.ax & 0xFF00) | pc::dos::kCritFail);
}

}  // namespace

void InstallCriticalErrorHandler() {
  last_critical_error = 0;
  pc::dos::SetInterruptVector(pc::kIntCriticalError, &FailCriticalError);
}

uint8_t RunTimeError(pc::dos::Status status) {
  if (status.error() == pc::dos::Error::kFailOnCriticalError) {
    return static_cast<uint8_t>(pc::dos::kRunTimeCriticalBase + last_critical_error);
  }
  return static_cast<uint8_t>(status.ax);
}

}  // namespace pakscan
