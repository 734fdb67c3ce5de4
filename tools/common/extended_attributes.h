// SPDX-License-Identifier: MIT
// The extended attributes of a file (user.DOSATTRIB among them), read from the file a tool
// works on and given to the file it writes in its place or makes from it.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "tools/common/file_result.h"

namespace tools {

struct ExtendedAttribute {
  std::string name;  // with its name space: "user.DOSATTRIB", "security.capability"
  std::vector<char> value;
};

using ExtendedAttributes = std::vector<ExtendedAttribute>;

// The attributes of the file open as `fd` that the process can read. A file system without
// extended attributes gives none; an attribute that the process may not read, or that goes
// while it is read, is passed over.
FileResult<ExtendedAttributes> ReadAttributes(int fd, const std::filesystem::path& file);

// Gives the file open as `fd` each of `attributes`; one it already has with that value (a label
// the file system gave it) is left as it is.
FileStatus WriteAttributes(int fd, const ExtendedAttributes& attributes,
                           const std::filesystem::path& file);

}  // namespace tools
