// SPDX-License-Identifier: MIT
#include "dosname/letter_case.h"

namespace dosname {

namespace {

// Code page 437 small letters with a capital in the code page.
constexpr struct {
  uint8_t small, capital;
} kAccentedCase[] = {{0x81, 0x9A}, {0x82, 0x90}, {0x84, 0x8E}, {0x86, 0x8F},
                     {0x87, 0x80}, {0x91, 0x92}, {0x94, 0x99}, {0xA4, 0xA5}};

}  // namespace

char AsciiUpper(char c) {
  // A plain range test, so the locale has no effect, and bytes from 80h up pass through even where
  // char is signed.
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

char AsciiLower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string AsciiUpperText(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) c = AsciiUpper(c);
  return upper;
}

uint8_t DosUpper(uint8_t c) {
  if (c < 0x80) return static_cast<uint8_t>(AsciiUpper(static_cast<char>(c)));
  // Only the small letters of the table change, 81h to 9Ah for instance; a byte that is not among
  // them falls through unchanged.
  for (auto pair : kAccentedCase) {
    if (c == pair.small) return pair.capital;
  }
  return c;
}

bool SameDosName(std::string_view a, std::string_view b) {
  // Upper case replaces one byte by one byte, so names of different length cannot be equal.
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (DosUpper(static_cast<uint8_t>(a[i])) != DosUpper(static_cast<uint8_t>(b[i]))) return false;
  }
  return true;
}

}  // namespace dosname
