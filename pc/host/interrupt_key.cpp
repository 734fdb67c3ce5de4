// SPDX-License-Identifier: MIT
#include "pc/host/interrupt_key.h"

#include "pc/host/keymap.h"

namespace pc {

namespace {

constexpr uint8_t kCtrlCByte = 0x03;

volatile sig_atomic_t g_noted = 0;
volatile sig_atomic_t g_end_at_once = 0;

void OnInterrupt(int sig) {
  // Once g_end_at_once is set nothing is noted; until then only a SIGINT that finds g_noted still
  // set takes the default action.
  if (g_end_at_once || !NoteInterrupt()) RaiseDefault(sig);
}

}  // namespace

bool NoteInterrupt() {
  if (g_noted) return false;
  g_noted = 1;
  return true;
}

std::optional<KeyStroke> TakeInterruptKey() {
  if (!g_noted) return std::nullopt;
  // Cleared as the key goes out, so the next SIGINT counts as a first one again.
  g_noted = 0;
  return KeyForByte(kCtrlCByte);
}

void ForgetInterrupt() {
  g_noted = 0;
}

void RaiseDefault(int sig) {
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  ::sigaction(sig, &dfl, nullptr);
  // Inside its own handler the signal is blocked, and raise would only leave it pending until the
  // handler returns.
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
  ::raise(sig);
}

InterruptsAsKey::InterruptsAsKey() {
  ForgetInterrupt();
  g_end_at_once = 0;
  // An ignored SIGINT stays ignored, and installed_ stays false so that the destructor restores
  // nothing.
  if (::sigaction(SIGINT, nullptr, &previous_) != 0 || previous_.sa_handler == SIG_IGN) return;
  struct sigaction sa {};
  sa.sa_handler = OnInterrupt;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  installed_ = ::sigaction(SIGINT, &sa, nullptr) == 0;
}

InterruptsAsKey::~InterruptsAsKey() {
  if (installed_) ::sigaction(SIGINT, &previous_, nullptr);
  g_end_at_once = 0;
}

void InterruptsAsKey::EndAtOnce() {
  g_end_at_once = 1;
}

}  // namespace pc
