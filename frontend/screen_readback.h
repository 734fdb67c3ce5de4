// Reading back what an outside program left on the screen.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace packdesk {

// A row's 80 characters, from page 0.
std::string ReadRow(int16_t row);

// True when one of the rows 1 to last_row holds the phrase, byte for byte.
bool PhraseOnRows(std::string_view phrase, int16_t last_row);

}  // namespace packdesk
