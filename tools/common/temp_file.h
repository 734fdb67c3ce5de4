// SPDX-License-Identifier: MIT
// A temporary file that a tool writes beside the file it makes or replaces, and then gives that
// file's name. While it has its temporary name (".dostool." and six random characters), a
// termination signal removes it before it ends the tool, and so does the end of the object.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>

#include "tools/common/file_metadata.h"
#include "tools/common/file_result.h"

namespace tools {

// The most temporary files a tool has at one time: its result and a backup copy.
inline constexpr int kMaxTempFiles = 2;

class TempFile {
 public:
  // Makes a new file in the directory of `beside`, writes `data` into it, gives it the metadata
  // `from` (GiveMetadata) and syncs it to the disk. Until then only the process can read it.
  static FileResult<TempFile> Write(const std::filesystem::path& beside,
                                    std::span<const uint8_t> data, const FileMetadata& from);

  TempFile(TempFile&& other) noexcept;
  TempFile& operator=(TempFile&&) = delete;
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  // Removes the file when it still has its temporary name.
  ~TempFile();

  const std::filesystem::path& path() const { return path_; }

  // Gives the file the name `target` in the same directory, in place of the file of that name
  // if there is one; `target` never stops naming a whole file.
  FileStatus RenameOver(const std::filesystem::path& target);
  // Gives the file the name `target` in the same directory; refused when `target` names
  // anything, a symbolic link included.
  FileStatus RenameToNew(const std::filesystem::path& target);

 private:
  TempFile(int slot, std::filesystem::path path);
  // The file has its new name: the temporary name is no longer ours to remove.
  void Placed();

  int slot_;  // the registry entry that a termination signal reads, -1 when placed or moved
  std::filesystem::path path_;
};

}  // namespace tools
