// The files of the host-side DOS tools. A tool reads a whole file, and writes its result beside
// the file it makes or replaces and then gives it that file's name, so that a failure or a
// termination signal never leaves a half-written program and there is no moment at which the
// program's own name is missing. Nothing here writes, or changes the permissions of, a file
// through a symbolic link: names are replaced, never written into.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

#include "tools/common/file_result.h"

namespace tools {

using Bytes = std::vector<uint8_t>;

// The contents of the regular file `path`. A symbolic link is followed: reading changes nothing.
FileResult<Bytes> ReadHostFile(const std::filesystem::path& path);

// True when `path` itself is a symbolic link, whatever it leads to.
bool IsSymbolicLink(const std::filesystem::path& path);

// True when `path` names an entry of any kind (a symbolic link that leads nowhere included), or
// when that cannot be found out.
bool NameTaken(const std::filesystem::path& path);

// Puts `data` in the place of the file `target` (or makes it): the new file is written and
// synced beside it and then renamed over it. An existing target's permission bits are kept.
FileStatus ReplaceFile(const std::filesystem::path& target, std::span<const uint8_t> data);

// Makes the new file `target` with `data`; refused when `target` names anything.
FileStatus WriteNewFile(const std::filesystem::path& target, std::span<const uint8_t> data);

// Keeps the file `original` under the new name `backup` as well: as a second link to it, or, on
// a file system without links, as a new file with its `contents`. Refused when `backup` names
// anything.
FileStatus KeepBackup(const std::filesystem::path& original, const std::filesystem::path& backup,
                      std::span<const uint8_t> contents);

// Removes the name `path` (of a file that has another name, such as a backup just made).
FileStatus RemoveName(const std::filesystem::path& path);

// The permission bits for the file that takes the place of `target`: those of the existing
// target, else those of a new file under the process's file mode mask.
mode_t ModeFor(const std::filesystem::path& target);

}  // namespace tools
