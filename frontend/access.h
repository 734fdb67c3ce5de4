// The access check: makes sure DOS can reach a file and makes a read-only file writable.
#pragma once

#include <string>

namespace packdesk {

// `name` ends with a zero byte. Returns when the file's attributes can be read, after clearing
// them all (and setting ReadOnlyFlag) when the read-only bit was set. Otherwise writes
// "Can't access file" at the cursor and ends the program through the closing sequence. A file
// that is a symbolic link is refused the same way, with nothing changed and nothing dated.
void AccessCheck(std::string& name);

}  // namespace packdesk
