// SPDX-License-Identifier: MIT
// The yes/no prompt that the dialogs share: answers are keys recognised by their scan code, so
// neither the letter's case nor the shift keys matter.
#pragma once

#include <cstdint>

namespace packdesk {

// Keyboard scan codes of the answer keys.
inline constexpr int16_t kScanEsc = 1;
inline constexpr int16_t kScanY = 21;
inline constexpr int16_t kScanN = 49;

// Polls the keyboard until Esc, Y or N comes and gives its scan code. Every other key is taken
// out and ignored; nothing is echoed, there is no default and no time limit.
int16_t WaitForAnswer();

}  // namespace packdesk
