// SPDX-License-Identifier: MIT
// SIGINT as the Ctrl-C key. Ctrl-C typed at a terminal in its line mode reaches the program as
// SIGINT, and so does the interrupt that whoever runs it without a terminal sends. On a PC the
// keyboard hands Ctrl-C over as a key and DOS acts on it at the program's next service call: so
// a first SIGINT is noted here and handed out as that key by the host's next key check (every
// service call makes one), and the program ends the way Ctrl-C ends it, with what it wrote
// written. A second SIGINT before the program has taken the first ends the program at once, so
// that one that makes no service calls can still be stopped.
#pragma once

#include <signal.h>

#include <optional>

#include "pc/host/host.h"

namespace pc {

// From a SIGINT handler: notes the key and gives true; false when one is noted still, and the
// signal is to end the program.
bool NoteInterrupt();
// The Ctrl-C key of a noted SIGINT, once.
std::optional<KeyStroke> TakeInterruptKey();
// Drops a noted SIGINT: a new host starts with none.
void ForgetInterrupt();

// Takes the signal's default action (ending or stopping the program), also from a handler
// that holds it off.
void RaiseDefault(int sig);

// For a host without signal handling of its own: while it lives, SIGINT (unless it was ignored)
// is the Ctrl-C key.
class InterruptsAsKey {
 public:
  InterruptsAsKey();
  ~InterruptsAsKey();
  InterruptsAsKey(const InterruptsAsKey&) = delete;
  InterruptsAsKey& operator=(const InterruptsAsKey&) = delete;

  // From now on SIGINT ends the program at once: the keyboard of a full-screen program gives
  // Ctrl-C as a key of its own, so a SIGINT then comes from elsewhere.
  void EndAtOnce();

 private:
  struct sigaction previous_ {};
  bool installed_ = false;
};

}  // namespace pc
