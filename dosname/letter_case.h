// SPDX-License-Identifier: MIT
// Letter case as DOS sees it: ASCII letters, and in names also the accented small letters of code
// page 437 that have a capital there.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace dosname {

// An ASCII letter in upper case; every other byte as it is.
char AsciiUpper(char c);
// An ASCII letter in lower case; every other byte as it is.
char AsciiLower(char c);
// The text with its ASCII letters in upper case.
std::string AsciiUpperText(std::string_view text);
// A code page 437 byte in upper case, as DOS compares file names.
uint8_t DosUpper(uint8_t c);
// Two code page 437 names equal without regard to case.
bool SameDosName(std::string_view a, std::string_view b);

}  // namespace dosname
