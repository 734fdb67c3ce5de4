// SPDX-License-Identifier: MIT
#include "lister/packing.h"

#include <array>

#include "dosname/hex.h"

namespace pakscan {

namespace {

constexpr size_t kSignatureAt = formats::kPackerFieldsAt;  // "LZ" in a file the compressor made
constexpr size_t kVersionAt = kSignatureAt + 2;  // its version as two characters, "09" or "91"
constexpr int kValue091 = 91;
constexpr int kValue090 = 9;

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

}  // namespace

Packing TestHeader(std::span<const uint8_t> start) {
  // This check also keeps the indexed reads below within the span.
  if (start.size() < kHeaderTestBytes) return Packing::kNoResult;
  if (start[kSignatureAt] != 'L' || start[kSignatureAt + 1] != 'Z') return Packing::kNotPacked;
  // The value is compared, not the characters: "09" gives 9, and so do " 9", "+9" and "$9".
  switch (VersionValue(static_cast<char>(start[kVersionAt]),
                       static_cast<char>(start[kVersionAt + 1]))) {
    case kValue091:
      return Packing::kVersion091;
    case kValue090:
      return Packing::kVersion090;
    default:
      return Packing::kOtherLz;
  }
}

int VersionValue(char first, char second) {
  std::array<char, 2> text{first, second};
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int base = 10;
  if (i < text.size() && text[i] == '$') {
    base = 16;
    ++i;
  }
  // Nothing but blanks, a sign or "$" was there, so no digit is left to read.
  if (i == text.size()) return 0;
  int value = 0;
  for (; i < text.size(); ++i) {
    int digit = base == 16 ? dosname::HexValue(text[i]) : (IsDigit(text[i]) ? text[i] - '0' : -1);
    // One bad character discards the digits before it: "9x" gives 0, not 9, and so does "9"
    // followed by a blank.
    if (digit < 0) return 0;
    value = value * base + digit;
  }
  return negative ? -value : value;
}

}  // namespace pakscan
