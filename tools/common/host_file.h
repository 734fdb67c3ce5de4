// SPDX-License-Identifier: MIT
// The files of the host-side DOS tools. A tool reads a whole file, and writes its result beside
// the file it makes or replaces and then gives it that file's name, so that a failure or a
// termination signal never leaves a half-written program and there is no moment at which the
// program's own name is missing. The result takes over the metadata of the file it comes from
// (file_metadata.h). Nothing here writes, or changes the permissions of, a file through a
// symbolic link: names are replaced, never written into.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

#include "tools/common/file_metadata.h"
#include "tools/common/file_result.h"

namespace tools {

using Bytes = std::vector<uint8_t>;

// A regular file open for reading, the file a tool works on. What it is (size, links) is known
// before anything is read, so that a file can be refused for it unread. A symbolic link is
// followed: reading changes nothing.
class SourceFile {
 public:
  static FileResult<SourceFile> Open(const std::filesystem::path& path);

  SourceFile(SourceFile&& other) noexcept;
  SourceFile& operator=(SourceFile&&) = delete;
  SourceFile(const SourceFile&) = delete;
  SourceFile& operator=(const SourceFile&) = delete;
  ~SourceFile();

  // Bytes, as the file's status gave them when it was opened.
  uint64_t size() const { return static_cast<uint64_t>(status_.st_size); }
  // The names the file has (hard links): a file replaced under one of several would keep its old
  // contents under the others.
  uint64_t links() const { return status_.st_nlink; }

  // The whole contents. Throws std::bad_alloc when there is no memory for them.
  FileResult<Bytes> Read() const;
  // What a file made from this one, or written in its place, takes over.
  FileResult<FileMetadata> Metadata() const;

 private:
  SourceFile(int fd, std::filesystem::path path, const struct stat& status);

  int fd_;
  std::filesystem::path path_;
  struct stat status_;
};

// The contents of the regular file `path`, read whole; a symbolic link is followed.
FileResult<Bytes> ReadHostFile(const std::filesystem::path& path);

// True when `path` itself is a symbolic link, whatever it leads to.
bool IsSymbolicLink(const std::filesystem::path& path);

// True when `path` names an entry of any kind (a symbolic link that leads nowhere included), or
// when that cannot be found out.
bool NameTaken(const std::filesystem::path& path);

// Puts `data` in the place of the file `target` (or makes it), with the metadata `from`: the new
// file is written and synced beside it and then renamed over it.
FileStatus ReplaceFile(const std::filesystem::path& target, std::span<const uint8_t> data,
                       const FileMetadata& from);

// Makes the new file `target` with `data` and the metadata `from`; refused when `target` names
// anything.
FileStatus WriteNewFile(const std::filesystem::path& target, std::span<const uint8_t> data,
                        const FileMetadata& from);

// Keeps the file `original` under the new name `backup` as well: as a second link to it, or, on
// a file system without links, as a new file with its `contents` and metadata `from`. Refused
// when `backup` names anything.
FileStatus KeepBackup(const std::filesystem::path& original, const std::filesystem::path& backup,
                      std::span<const uint8_t> contents, const FileMetadata& from);

// Removes the name `path` (of a file that has another name, such as a backup just made).
FileStatus RemoveName(const std::filesystem::path& path);

}  // namespace tools
