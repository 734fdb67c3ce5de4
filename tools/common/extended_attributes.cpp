// SPDX-License-Identifier: MIT
// Extended attributes through the open file, never through a name.
#include "tools/common/extended_attributes.h"

#include <sys/xattr.h>

#include <cerrno>
#include <functional>
#include <optional>

namespace tools {
namespace {

// A query that gives its size when asked with no room, and fills the room it is given.
using SizedQuery = std::function<ssize_t(char* room, size_t size)>;

// What `query` gives, asked again while it grows between the two calls; none on a failure, with
// errno telling why.
std::optional<std::vector<char>> AskWhole(const SizedQuery& query) {
  for (;;) {
    const ssize_t size = query(nullptr, 0);
    if (size < 0) return std::nullopt;
    std::vector<char> room(static_cast<size_t>(size));
    const ssize_t got = query(room.data(), room.size());
    if (got >= 0) {
      room.resize(static_cast<size_t>(got));
      return room;
    }
    if (errno != ERANGE) return std::nullopt;
  }
}

// The file system keeps no attributes, or the process may not read this one, or it went.
bool NothingToRead(int error) {
  return error == ENOTSUP || error == ENODATA || error == EACCES || error == EPERM;
}

std::optional<std::vector<char>> ValueOf(int fd, const std::string& name) {
  return AskWhole([&](char* room, size_t size) { return fgetxattr(fd, name.c_str(), room, size); });
}

}  // namespace

FileResult<ExtendedAttributes> ReadAttributes(int fd, const std::filesystem::path& file) {
  const std::optional<std::vector<char>> names =
      AskWhole([&](char* room, size_t size) { return flistxattr(fd, room, size); });
  if (!names) {
    const int error = errno;
    if (error == ENOTSUP) return ExtendedAttributes{};
    return FileError{"cannot list the extended attributes of " + file.string(), error};
  }
  ExtendedAttributes attributes;
  for (size_t at = 0; at < names->size();) {
    const std::string name(names->data() + at);
    at += name.size() + 1;
    std::optional<std::vector<char>> value = ValueOf(fd, name);
    const int error = errno;
    if (value) {
      attributes.push_back({name, std::move(*value)});
    } else if (!NothingToRead(error)) {
      return FileError{"cannot read the extended attribute " + name + " of " + file.string(),
                       error};
    }
  }
  return attributes;
}

FileStatus WriteAttributes(int fd, const ExtendedAttributes& attributes,
                           const std::filesystem::path& file) {
  for (const ExtendedAttribute& attribute : attributes) {
    if (ValueOf(fd, attribute.name) == attribute.value) continue;
    if (fsetxattr(fd, attribute.name.c_str(), attribute.value.data(), attribute.value.size(), 0) !=
        0) {
      const int error = errno;
      return FileError{
          "cannot give the extended attribute " + attribute.name + " to " + file.string(), error};
    }
  }
  return {};
}

}  // namespace tools
