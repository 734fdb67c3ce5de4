// SPDX-License-Identifier: MIT
// Decompression through UNLZEXE, chosen by " /U" behind an EXE file's name.
#pragma once

namespace packdesk {

// Runs the decompressor on file name + ".EXE", swaps the decompressed program in, keeps the
// compressed one as file name + ".OLZ", and shows the sizes. Never returns.
[[noreturn]] void Decompression();

}  // namespace packdesk
