// SPDX-License-Identifier: MIT
#include "lister/scan_stop.h"

#include <signal.h>

#include <array>
#include <csignal>
#include <cstdlib>

namespace pakscan {

namespace {

constexpr std::array<int, 3> kStopSignals = {SIGINT, SIGTERM, SIGHUP};

// What a shell reports for a program that a signal ended: 128 plus the signal's number.
constexpr int kSignalStatusBase = 128;

volatile std::sig_atomic_t g_stop_signal = 0;

void AskToStop(int signal) {
  g_stop_signal = signal;
}

}  // namespace

void CatchStopSignals() {
  for (const int signal : kStopSignals) {
    struct sigaction previous {};
    sigaction(signal, nullptr, &previous);
    if (previous.sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = AskToStop;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    sigaction(signal, &action, nullptr);
  }
}

int StopSignal() {
  return g_stop_signal;
}

void EndByStopSignal() {
  const int signal = g_stop_signal;
  std::signal(signal, SIG_DFL);
  std::raise(signal);
  // Not reached: the signal was delivered once, so it is not blocked, and its default action
  // ends the process.
  std::_Exit(kSignalStatusBase + signal);
}

}  // namespace pakscan
