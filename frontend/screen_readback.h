// SPDX-License-Identifier: MIT
// Reading back what an outside program left on the screen.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace packdesk {

// The rows on which the outside programs' messages are looked for.
inline constexpr int16_t kFirstScannedRow = 1;
inline constexpr int16_t kLastScannedRow = 20;

// A row's 80 characters, from page 0.
std::string ReadRow(int16_t row);

// True when the row holds an outside program's phrase (phrases/: UTF-8, as the program prints
// it), byte for byte in code page 437, as the screen holds it.
bool RowHolds(const std::string& row, std::string_view phrase);

// True when one of the rows kFirstScannedRow to last_row holds the phrase.
bool PhraseOnRows(std::string_view phrase, int16_t last_row);

}  // namespace packdesk
