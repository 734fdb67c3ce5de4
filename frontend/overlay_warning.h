// SPDX-License-Identifier: MIT
// The overlay warning: the compressor found that the file's size disagrees with its header.
#pragma once

namespace packdesk {

// Shows both sizes and asks whether to stop. Stopping ends the program; going on runs the
// compressor again with "N" waiting. Never returns.
[[noreturn]] void OverlayWarning();

}  // namespace packdesk
