// SPDX-License-Identifier: MIT
// Text that a program writes and that crosses to the host (the terminal, a file, a pipe): code
// page 437 becomes UTF-8. CR, LF, BEL, BS and TAB keep the meaning the DOS console gives them;
// every other byte, the other controls and 7Fh included, becomes the glyph it shows on the text
// screen. So no byte of a program's output, a file name it writes or a child's text can reach
// the terminal as the start of an escape sequence.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace pc {

// True for the bytes that stay controls on the way out.
bool KeptControl(uint8_t byte);
// Appends one byte of output text as UTF-8.
void AppendHostText(std::string& out, uint8_t byte);
// A whole output text as UTF-8.
std::string HostText(std::string_view cp437);

}  // namespace pc
