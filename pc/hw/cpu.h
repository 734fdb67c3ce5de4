// SPDX-License-Identifier: MIT
// The processor state the programs rely on: the interrupt flag and the interrupt vector table.
#pragma once

#include <cstdint>

namespace pc {

// Registers as an interrupt handler sees them on entry and leaves them on return.
struct IsrRegs {
  uint16_t ax = 0, bx = 0, cx = 0, dx = 0, si = 0, di = 0, bp = 0, ds = 0, es = 0;
  bool carry = false;
};

// An interrupt vector: a handler of the program's, or none for the system's own.
using IsrPtr = void (*)(IsrRegs&);

inline constexpr uint8_t kIntCtrlBreak = 0x1B;      // BIOS: Ctrl-Break pressed
inline constexpr uint8_t kIntBreak = 0x23;          // DOS: Ctrl-C / Ctrl-Break exit address
inline constexpr uint8_t kIntCriticalError = 0x24;  // DOS: critical-error handler

// Disable and enable maskable interrupts. Enabling lets pending keyboard input in.
void Cli();
void Sti();
bool InterruptsEnabled();

}  // namespace pc
