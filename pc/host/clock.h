// SPDX-License-Identifier: MIT
// The host's clock as the PC's timer tick count.
#pragma once

#include <cstdint>

namespace pc {

// Timer ticks since local midnight by the host's clock, 0 to 1,573,039.
uint32_t LocalTicks();

// Spaces out the checks for typed keys that must not wait. Every BIOS and DOS service call asks
// for keys; a program that makes thousands of calls in a row (a directory listing) then asks the
// terminal at most once per tick of the kernel's clock (a few milliseconds), which no typist
// notices.
class KeyCheckPacer {
 public:
  bool Due();

 private:
  int64_t last_us_ = -1'000'000;
};

}  // namespace pc
