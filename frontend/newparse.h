// SPDX-License-Identifier: MIT
// NEWPARSE: cuts a text into tokens at a one-character delimiter, into an array the caller owns.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace packdesk {

// Trims the blanks around `text` (in the caller's variable) and stores its tokens, the runs of
// characters between delimiters, in tokens[1], tokens[2], ...; `count` receives how many. A run of
// delimiters counts as one; a leading delimiter gives an empty first token. An empty `delimiter`
// stands for (and becomes) a blank. The split stops when `count` reaches `maximum` (below 1: no
// limit) or the array is full; element 0 and elements past the count are left alone. A text of
// blanks only gives count 0 and changes nothing else.
void NEWPARSE(std::string& delimiter, std::string& text, std::span<std::string> tokens,
              int16_t& maximum, int16_t& count);

}  // namespace packdesk
