// SPDX-License-Identifier: MIT
#include "dosname/hex.h"

namespace dosname {

namespace {

// Turns a digit character into its value by range tests, and a value into its digit by a table
// lookup.
constexpr char kCapitalDigits[] = "0123456789ABCDEF";
constexpr char kSmallDigits[] = "0123456789abcdef";
constexpr uint8_t kDigitMask = 0x0F;

}  // namespace

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

char HexDigit(uint8_t value, HexCase letters) {
  const char* digits = letters == HexCase::kCapitals ? kCapitalDigits : kSmallDigits;
  // The mask drops the high four bits, so a whole byte may be passed for its low digit: 3Ah gives
  // "A".
  return digits[value & kDigitMask];
}

}  // namespace dosname
