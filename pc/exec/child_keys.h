// SPDX-License-Identifier: MIT
// Keys between the BIOS type-ahead buffer and a child program's terminal: the bytes a terminal
// sends for a key word, and the key words for the input a child leaves unread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pc::exec {

// One piece of the child's input, in the order it went to the terminal.
struct SentInput {
  enum class Kind {
    kKey,     // a key from the type-ahead buffer, with its key word
    kTyped,   // bytes the user typed while the child ran
    kAnswer,  // the terminal's answer to a query of the child; never becomes a key
  };
  Kind kind;
  uint16_t word = 0;
  std::string bytes;
};

// What a terminal sends for a key word: its character in UTF-8, Enter as CR, Backspace as DEL,
// the cursor and function keys as their escape sequences; nothing for other keys.
std::string BytesForKey(uint16_t word);

// The key words for the input the child did not read. `unread` is what its terminal still held,
// carriage returns turned into line feeds. When it is the tail of what was sent, whole keys from
// the type-ahead buffer get their own key words back; other bytes become the keys that type them.
std::vector<uint16_t> UnreadKeys(const std::vector<SentInput>& sent, std::string_view unread);

}  // namespace pc::exec
