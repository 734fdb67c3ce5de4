// SPDX-License-Identifier: MIT
// A file the attribute call (function 43h) opens ahead of time. Programs commonly ask for a
// file's attributes and open it right after; when the file was a regular one when the run last
// looked at it (a search reported it), the attribute call opens it, takes the status from the open
// file, and hands the open file to an open of the same name for reading that is the very next DOS
// call, within a few milliseconds. The host then looks the name up once for both calls, and what
// the program gets is what it would get had it made the two calls a moment closer together. Any
// other call, or a later one, closes the file unused.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace pc::dos {

// Opens `name` for reading when it was a regular file when last looked at, gives its attributes,
// and keeps it open for TakeOpenedAhead. False when it did not open it.
bool OpenAhead(std::string_view name, uint16_t& attributes);

// The host descriptor opened ahead for `name` and still fresh, now the caller's; else -1. Any
// file opened ahead is no longer kept.
int TakeOpenedAhead(std::string_view name);

// Closes the file opened ahead, if there is one.
void DropOpenedAhead();

}  // namespace pc::dos
