// SPDX-License-Identifier: MIT
// The signals that end a tool from outside: SIGINT, SIGTERM, SIGHUP and SIGQUIT, and SIGXFSZ,
// which ends it when a write goes past the file size limit it was started with.
#pragma once

#include <signal.h>

#include <array>

namespace tools {

inline constexpr std::array<int, 5> kTerminationSignals = {SIGINT, SIGTERM, SIGHUP, SIGQUIT,
                                                           SIGXFSZ};

// The termination signals as a set.
sigset_t TerminationSignalSet();

// Holds the termination signals back while it lives: one that comes meanwhile acts when the
// object goes. Holds nest; the outermost one lets the signals through again.
class HeldTerminationSignals {
 public:
  HeldTerminationSignals();
  ~HeldTerminationSignals();
  HeldTerminationSignals(const HeldTerminationSignals&) = delete;
  HeldTerminationSignals& operator=(const HeldTerminationSignals&) = delete;

 private:
  sigset_t previous_;
};

}  // namespace tools
