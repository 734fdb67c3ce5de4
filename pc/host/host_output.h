// SPDX-License-Identifier: MIT
// Writing a program's output to a host descriptor (standard output or error, the terminal). An
// interrupted call is taken up again, and a descriptor that is not ready, such as a full
// non-blocking pipe, is waited for until its reader has taken some in: neither is a failure.
#pragma once

#include <cstddef>
#include <string_view>

namespace pc {

// True for the errno of a write that may go on once the descriptor is ready again (EINTR,
// EAGAIN); it waits for that moment first.
bool RetryWrite(int fd, int error);

// Writes all the bytes; returns how many went out, fewer when a write failed (errno then tells
// why, EIO for a write that took nothing).
size_t WriteOut(int fd, std::string_view bytes);

}  // namespace pc
