// SPDX-License-Identifier: MIT
#include "frontend/split_step.h"

#include "frontend/newparse.h"
#include "frontend/program_state.h"

namespace packdesk {

// Hands the shared split state to NEWPARSE with TokenMaximum at 0, which sets no limit, and zeroes
// it again afterwards.
void SplitStep() {
  TokenMaximum = 0;
  NEWPARSE(SplitDelimiter, WorkingText, TokenArray, TokenMaximum, TokenCount);
  TokenMaximum = 0;
}

}  // namespace packdesk
