// SPDX-License-Identifier: MIT
#include "lister/text.h"

namespace pakscan {

std::string Concat(std::initializer_list<std::string_view> pieces) {
  std::string text;
  for (std::string_view piece : pieces) {
    // The text never exceeds kMaxText, so the subtraction cannot wrap; at 255 each further piece
    // adds nothing.
    text.append(piece.substr(0, kMaxText - text.size()));
  }
  return text;
}

}  // namespace pakscan
