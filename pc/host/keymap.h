// Terminal input to PC key words: the character and the US-layout scan code a PC keyboard gives.
#pragma once

#include <cstdint>

#include "pc/host/host.h"

namespace pc {

// The key for one byte typed on the terminal (ASCII letters, digits, punctuation, controls).
KeyStroke KeyForByte(uint8_t byte);

}  // namespace pc
