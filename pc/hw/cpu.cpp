// SPDX-License-Identifier: MIT
#include "pc/hw/cpu.h"

#include "pc/machine.h"

namespace pc {

void Cli() {
  Machine::Current().interrupts_enabled = false;
}

void Sti() {
  Machine& m = Machine::Current();
  m.interrupts_enabled = true;
  // The flag must be set first: Housekeeping returns before it fetches keys while interrupts are
  // off.
  m.Housekeeping();
}

bool InterruptsEnabled() {
  return Machine::Current().interrupts_enabled;
}

}  // namespace pc
