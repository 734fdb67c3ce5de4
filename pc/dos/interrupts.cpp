// SPDX-License-Identifier: MIT
#include "pc/dos/interrupts.h"

#include "pc/machine.h"

namespace pc::dos {

// Stores and fetches handlers in the current machine's vector table, without BeginCall's
// housekeeping or break check.
void SetInterruptVector(uint8_t number, IsrPtr handler) {
  Machine::Current().set_vector(number, handler);
}
IsrPtr GetInterruptVector(uint8_t number) {
  return Machine::Current().vector(number);
}

}  // namespace pc::dos
