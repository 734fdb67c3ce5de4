// SPDX-License-Identifier: MIT
#include "toolkit/strings.h"

#include <algorithm>

namespace packdesk {

namespace {

constexpr char kBlank = ' ';
constexpr char kMinus = '-';
constexpr int kMaxDigits = 10;  // 2,147,483,648, the largest magnitude of a 32-bit value

}  // namespace

// The field becomes the sign character (minus or blank), the digits without leading zeros
// and blanks up to its width. A field too short for all digits keeps the leading ones that fit.
void FormatLong(std::string& field, int32_t& value) {
  std::fill(field.begin(), field.end(), kBlank);
  if (field.empty()) return;
  if (value < 0) field[0] = kMinus;
  uint32_t magnitude = value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);

  char digits[kMaxDigits];
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);

  for (size_t place = 1; place < field.size() && count > 0; ++place) field[place] = digits[--count];
}

void TrimInPlace(std::string& text, int16_t& length) {
  size_t first = text.find_first_not_of(kBlank);
  if (first == std::string::npos) {
    length = 0;
    return;
  }
  size_t last = text.find_last_not_of(kBlank);
  std::copy(text.begin() + static_cast<std::ptrdiff_t>(first), text.end(), text.begin());
  length = static_cast<int16_t>(last - first + 1);
}

void RotateLeft(std::string& text) {
  if (text.size() >= 2) std::rotate(text.begin(), text.begin() + 1, text.end());
}

int16_t TextLength(std::string& text) {
  return static_cast<int16_t>(text.size());
}

}  // namespace packdesk
