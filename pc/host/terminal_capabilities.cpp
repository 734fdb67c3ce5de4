// SPDX-License-Identifier: MIT
#include "pc/host/terminal_capabilities.h"

#include <curses.h>
#include <term.h>

#include <cstdlib>

namespace pc {

namespace {

// tigetstr's answers for a capability the entry lacks, or one that is not a string capability.
bool IsString(const char* capability) {
  return capability != nullptr && capability != reinterpret_cast<const char*>(-1);
}

}  // namespace

std::optional<TerminalCapabilities> CapabilitiesOfTerm() {
  const char* term = std::getenv("TERM");
  if (term == nullptr || *term == '\0') return std::nullopt;
  // The entry is the current one only while it is read: the one before is put back and the new
  // one freed, so that nothing of it outlives the answer.
  TERMINAL* previous = cur_term;
  int found = 0;
  if (setupterm(term, -1, &found) != OK || found != 1) {
    set_curterm(previous);
    return std::nullopt;
  }
  TerminalCapabilities capabilities;
  capabilities.addresses_cursor = IsString(tigetstr("cup"));
  int colours = tigetnum("colors");
  capabilities.colours = colours > 0 ? colours : 0;
  del_curterm(set_curterm(previous));
  return capabilities;
}

bool NoColorAsked() {
  const char* value = std::getenv("NO_COLOR");
  return value != nullptr && *value != '\0';
}

}  // namespace pc
