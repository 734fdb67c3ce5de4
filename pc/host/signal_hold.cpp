// SPDX-License-Identifier: MIT
#include "pc/host/signal_hold.h"

namespace pc {

// Blocks signals for the calling thread until destruction puts its saved mask back.
SignalHold::SignalHold(std::span<const int> signals) {
  sigset_t set;
  sigemptyset(&set);
  for (int sig : signals) sigaddset(&set, sig);
  ::pthread_sigmask(SIG_BLOCK, &set, &previous_);
}

// Restoring the mask, not unblocking, keeps an enclosing hold in force.
SignalHold::~SignalHold() {
  ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
}

}  // namespace pc
