// SPDX-License-Identifier: MIT
// DOS program execution (interrupt 21h, function 4B00h).
#pragma once

#include <cstdint>
#include <string_view>

#include "pc/dos/status.h"

namespace pc::dos {

// The longest command tail a program is handed. DOS's own fills PSP:81h-FFh, 127 characters;
// here a tail has room for two host paths of 4,096 bytes, so that a command naming two files of a
// deep tree still runs. Every text a program makes of it, its names with a few words around
// them, then keeps well inside the 16-bit lengths of the program's texts.
inline constexpr size_t kMaxCommandTail = 8192;

// The command interpreter's exit codes for a command it could not carry out: no program of that
// name on the search path, or a program that was found but could not be started. Any other code
// is the program's own.
inline constexpr uint8_t kInterpreterNotFound = 127;
inline constexpr uint8_t kInterpreterCannotStart = 126;

// Runs a program with a command tail (code page 437, without the closing CR) and waits for its
// end; exit_code receives its exit code. The program gets the keys waiting in the type-ahead
// buffer as its first input and writes onto the screen from the cursor on; the input it leaves
// unread is back in the buffer afterwards. "\COMMAND.COM" is the command interpreter installed
// beside the running program. Fails with a DOS error code when the tail is too long or the
// program cannot be started.
Status Exec(std::string_view program, std::string_view tail, uint8_t& exit_code);

}  // namespace pc::dos
