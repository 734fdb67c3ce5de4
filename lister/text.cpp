// SPDX-License-Identifier: MIT
#include "lister/text.h"

#include "dosname/letter_case.h"

namespace pakscan {

std::string UpperCase(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) c = dosname::AsciiUpper(c);
  return upper;
}

std::string Concat(std::initializer_list<std::string_view> pieces) {
  std::string text;
  for (std::string_view piece : pieces) {
    text.append(piece.substr(0, kMaxText - text.size()));
  }
  return text;
}

}  // namespace pakscan
