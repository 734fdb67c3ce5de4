// SPDX-License-Identifier: MIT
// Hexadecimal digits, as the stand-ins of DOS names, the escapes of host paths and the numbers
// of a command line spell them.
#pragma once

#include <cstdint>

namespace dosname {

// The value of a hexadecimal digit in either letter case, -1 for any other character.
int HexValue(char c);

// The digit for a value of 0 to 15, in capitals or in small letters.
enum class HexCase : bool { kCapitals, kSmall };
char HexDigit(uint8_t value, HexCase letters);

}  // namespace dosname
