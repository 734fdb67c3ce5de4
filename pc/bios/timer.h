// SPDX-License-Identifier: MIT
// BIOS time-of-day service (interrupt 1Ah) over the tick count in the BIOS data area.
#pragma once

#include <cstdint>

namespace pc::bios {

struct TickCount {
  uint32_t ticks;  // CX:DX, ticks since midnight
  bool midnight;   // AL: midnight passed since the last read (the read clears it)
};

// int 1Ah, function 00h.
TickCount ReadTickCount();

// Waits the given milliseconds by the host's clock (the programs' delay routine).
void Delay(int ms);

}  // namespace pc::bios
