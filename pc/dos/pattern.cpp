// SPDX-License-Identifier: MIT
#include "pc/dos/pattern.h"

#include "dosname/letter_case.h"

namespace pc::dos {

namespace {

// Splits pattern and name alike at their last dot and compares the halves separately, so a star in
// the base never reaches into the extension.
void SplitName(std::string_view name, std::string_view& base, std::string_view& extension) {
  size_t dot = name.rfind('.');
  // Splitting ".." at its last dot would leave "." as the base.
  if (name == "." || name == ".." || dot == std::string_view::npos) {
    base = name;
    extension = {};
    return;
  }
  base = name.substr(0, dot);
  extension = name.substr(dot + 1);
}

bool MatchesPart(std::string_view pattern, std::string_view part) {
  for (size_t i = 0; i < pattern.size(); ++i) {
    char p = pattern[i];
    if (p == '*') return true;
    if (i >= part.size()) {
      if (p != '?') return false;
      continue;
    }
    if (p != '?' && dosname::DosUpper(static_cast<uint8_t>(p)) !=
                        dosname::DosUpper(static_cast<uint8_t>(part[i]))) {
      return false;
    }
  }
  // The pattern ran out without a star, so leftover characters fail: "AB" does not match "ABC".
  return part.size() <= pattern.size();
}

}  // namespace

bool MatchesDosPattern(std::string_view pattern, std::string_view name) {
  std::string_view pattern_base, pattern_extension, base, extension;
  SplitName(pattern, pattern_base, pattern_extension);
  SplitName(name, base, extension);
  return MatchesPart(pattern_base, base) && MatchesPart(pattern_extension, extension);
}

}  // namespace pc::dos
