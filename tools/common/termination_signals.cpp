// SPDX-License-Identifier: MIT
// Holding the termination signals back with the process's signal mask.
#include "tools/common/termination_signals.h"

namespace tools {

sigset_t TerminationSignalSet() {
  sigset_t set;
  sigemptyset(&set);
  for (const int signal : kTerminationSignals) sigaddset(&set, signal);
  return set;
}

HeldTerminationSignals::HeldTerminationSignals() {
  const sigset_t held = TerminationSignalSet();
  sigprocmask(SIG_BLOCK, &held, &previous_);
}

HeldTerminationSignals::~HeldTerminationSignals() {
  sigprocmask(SIG_SETMASK, &previous_, nullptr);
}

}  // namespace tools
