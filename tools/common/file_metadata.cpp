// SPDX-License-Identifier: MIT
// Owner, group, permissions, attributes and date from one file to another.
#include "tools/common/file_metadata.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace tools {
namespace {

constexpr mode_t kModeBits = 07777;
constexpr uid_t kKeepOwner = static_cast<uid_t>(-1);

// The process may not give a file this owner or group: not its own or not one of its groups, or
// one that its user name space cannot name.
bool NotPermitted(int error) {
  return error == EPERM || error == EINVAL;
}

// Gives the file the owner and group, or as much of the two as the process may.
FileStatus GiveOwner(int fd, uid_t owner, gid_t group, const std::filesystem::path& file) {
  if (fchown(fd, owner, group) == 0) return {};
  if (!NotPermitted(errno)) return SystemError("cannot give the owner and group to", file);
  if (fchown(fd, kKeepOwner, group) == 0 || NotPermitted(errno)) return {};
  return SystemError("cannot give the group to", file);
}

// The source's mode, less the bits that its owner or group held and the file's do not.
mode_t KeptMode(const FileMetadata& source, const struct stat& now) {
  mode_t mode = source.mode;
  if (now.st_uid != source.owner) mode &= ~S_ISUID;
  if (now.st_gid != source.group) mode &= ~(S_ISGID | S_IRWXG);
  return mode;
}

}  // namespace

FileResult<FileMetadata> ReadMetadata(int fd, const struct stat& status,
                                      const std::filesystem::path& file) {
  FileResult<ExtendedAttributes> attributes = ReadAttributes(fd, file);
  if (!attributes.ok()) return attributes.error();
  return FileMetadata{.owner = status.st_uid,
                      .group = status.st_gid,
                      .mode = status.st_mode & kModeBits,
                      .modified = status.st_mtim,
                      .attributes = std::move(attributes.value())};
}

FileStatus GiveMetadata(int fd, const FileMetadata& source, const std::filesystem::path& file) {
  if (FileStatus owned = GiveOwner(fd, source.owner, source.group, file); !owned.ok()) {
    return owned;
  }
  struct stat now {};
  if (fstat(fd, &now) != 0) return SystemError("cannot read the status of", file);
  if (FileStatus given = WriteAttributes(fd, source.attributes, file); !given.ok()) return given;
  if (fchmod(fd, KeptMode(source, now)) != 0) {
    return SystemError("cannot set the permissions of", file);
  }
  const timespec times[2] = {{.tv_sec = 0, .tv_nsec = UTIME_OMIT}, source.modified};
  if (futimens(fd, times) != 0) return SystemError("cannot set the modification time of", file);
  return {};
}

}  // namespace tools
