// SPDX-License-Identifier: MIT
// What a file that a tool writes takes over from the file it comes from: LZEXE's and UPACKEXE's
// program from the program it replaces, UNLZEXE's from the compressed program, COMTOEXE's from
// the COM program. It gets that file's owner and group, its permission bits, its extended
// attributes and its modification time, so that the result is the user's file as the source
// was, save its contents.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>
#include <time.h>

#include <filesystem>

#include "tools/common/extended_attributes.h"
#include "tools/common/file_result.h"

namespace tools {

struct FileMetadata {
  uid_t owner = 0;
  gid_t group = 0;
  mode_t mode = 0;  // permission bits, set-user-id, set-group-id and sticky bits included
  timespec modified{};
  ExtendedAttributes attributes;
};

// The metadata of the file open as `fd`, whose status is `status`.
FileResult<FileMetadata> ReadMetadata(int fd, const struct stat& status,
                                      const std::filesystem::path& file);

// Gives the new file open as `fd` (the tool's temporary file, not yet under its name) the
// metadata of `source`, in the order that keeps each part: owner and group first (a change of
// owner clears the set-id bits and file capabilities), then the extended attributes, the
// permission bits and the modification time. Where the process may not give it the source's
// owner, the file keeps the process's and loses the set-user-id bit; where it may not give it the
// source's group, the file loses the set-group-id bit and the group's permissions: a set-id bit
// or a group's access is never handed to an owner or group that did not have it. Any other part
// that cannot be given fails the write.
FileStatus GiveMetadata(int fd, const FileMetadata& source, const std::filesystem::path& file);

}  // namespace tools
