// SPDX-License-Identifier: MIT
// BIOS keyboard services (interrupt 16h) over the type-ahead buffer in the BIOS data area, and the
// keyboard interrupt's side that puts typed keys into it.
#pragma once

#include <cstdint>
#include <optional>

#include "pc/host/host.h"

namespace pc::bios {

inline constexpr uint16_t kKeyCtrlBreak = 0x0000;  // key word the BIOS stores for Ctrl-Break
inline constexpr uint8_t kCtrlC = 0x03;

// int 16h, function 00h (standard) and 10h (enhanced): waits for a key and removes it.
uint16_t ReadKey();
uint16_t ReadKeyEnhanced();
// int 16h, function 01h (standard) and 11h (enhanced): the waiting key word, left in the buffer.
std::optional<uint16_t> PeekKey();
std::optional<uint16_t> PeekKeyEnhanced();
// int 16h, function 02h: the shift-flag byte.
uint8_t ShiftFlags();

// The keyboard interrupt: stores a typed key at the buffer's tail. A full buffer drops the key
// with a beep (false).
bool StoreKey(const KeyStroke& key);

}  // namespace pc::bios
