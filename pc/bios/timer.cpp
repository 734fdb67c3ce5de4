// SPDX-License-Identifier: MIT
#include "pc/bios/timer.h"

#include "pc/hw/bda.h"
#include "pc/machine.h"

namespace pc::bios {

namespace {
constexpr int kClockWaitMs = 2;  // a clock read lets the host wait this long, so polls stay cheap
}

TickCount ReadTickCount() {
  Machine& m = Machine::Current();
  m.Present();
  m.host().Sleep(kClockWaitMs);
  m.Housekeeping();
  Memory& mem = m.memory();
  uint32_t ticks = mem.Read16(bda::kSegment, bda::kTicks) |
                   uint32_t{mem.Read16(bda::kSegment, bda::kTicks + 2)} << 16;
  bool midnight = mem.Read8(bda::kSegment, bda::kMidnight) != 0;
  mem.Write8(bda::kSegment, bda::kMidnight, 0);
  return {ticks, midnight};
}

void Delay(int ms) {
  Machine& m = Machine::Current();
  m.Present();
  m.host().Sleep(ms);
  m.Housekeeping();
}

}  // namespace pc::bios
