// SPDX-License-Identifier: MIT
// Signals held off for the length of a step that must not be cut in two: one that comes
// meanwhile waits, and is acted on as soon as the hold ends.
#pragma once

#include <signal.h>

#include <span>

namespace pc {

// The signals that end a program from outside.
inline constexpr int kTerminationSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};

class SignalHold {
 public:
  explicit SignalHold(std::span<const int> signals = kTerminationSignals);
  ~SignalHold();
  SignalHold(const SignalHold&) = delete;
  SignalHold& operator=(const SignalHold&) = delete;

 private:
  sigset_t previous_;
};

}  // namespace pc
