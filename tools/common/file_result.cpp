// SPDX-License-Identifier: MIT
// Texts of failed file steps.
#include "tools/common/file_result.h"

#include <cerrno>
#include <cstring>

namespace tools {

std::string FileError::Text() const {
  if (error == 0) return what;
  return what + ": " + std::strerror(error);
}

FileError SystemError(std::string_view step, const std::filesystem::path& file) {
  const int error = errno;
  return {std::string(step) + " " + file.string(), error};
}

}  // namespace tools
