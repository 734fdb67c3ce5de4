// SPDX-License-Identifier: MIT
// The EXEPACK detour: the compressor found a file packed by EXEPACK; it can be unpacked first.
#pragma once

namespace packdesk {

// Asks whether to unpack the file with UPACKEXE, does so on a yes, and runs the compressor again
// with "N" waiting; Esc ends the program. Never returns.
[[noreturn]] void ExepackQuestion();

}  // namespace packdesk
