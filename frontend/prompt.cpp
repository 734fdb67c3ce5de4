// SPDX-License-Identifier: MIT
#include "frontend/prompt.h"

#include "toolkit/keyboard.h"

namespace packdesk {

// Starts from scan code 0, which is no answer, so the loop ends only on a polled key.
int16_t WaitForAnswer() {
  int16_t shift = 0;
  int16_t scan = 0;
  int16_t character = 0;
  do {
    PollKey(shift, scan, character);
  } while (scan != kScanEsc && scan != kScanY && scan != kScanN);
  return scan;
}

}  // namespace packdesk
