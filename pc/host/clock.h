// The host's clock as the PC's timer tick count.
#pragma once

#include <cstdint>

namespace pc {

// Timer ticks since local midnight by the host's clock, 0 to 1,573,039.
uint32_t LocalTicks();

}  // namespace pc
