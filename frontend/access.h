// SPDX-License-Identifier: MIT
// The access check: makes sure DOS can reach a file and makes a read-only file writable.
#pragma once

#include <string>

namespace packdesk {

// `name` ends with a zero byte. Returns when the file's attributes can be read, after clearing
// them all (and setting ReadOnlyFlag) when the read-only bit was set. Otherwise writes
// "Can't access file" at the cursor and ends the program through the closing sequence. A
// directory, a symbolic link and a file with other hard links are refused the same way, with
// the reason after the message, nothing changed and nothing dated.
void AccessCheck(std::string& name);

// Refuses, as the access check does, a name that several files answer to in other letter cases
// while none is spelt as given.
[[noreturn]] void RefuseAmbiguousName(const std::string& name);

}  // namespace packdesk
