// SPDX-License-Identifier: MIT
// Clearing the display at the start of a run.
#pragma once

namespace pakscan {

// Blanks the whole text screen in the attribute under the cursor (without blinking) and homes
// the cursor; a graphics mode is first changed to 80x25 colour text. Acts on the display itself,
// whatever standard output is.
void ClearScreen();

}  // namespace pakscan
