// SPDX-License-Identifier: MIT
// The split step: the front end's one way of calling NEWPARSE, on its shared working text.
#pragma once

namespace packdesk {

// Splits WorkingText at SplitDelimiter into TokenArray, without a limit; TokenCount receives the
// number of tokens. Tokens past the count keep what earlier splits left there.
void SplitStep();

}  // namespace packdesk
