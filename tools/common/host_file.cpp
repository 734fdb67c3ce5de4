// SPDX-License-Identifier: MIT
// Whole-file reading and the steps that make or replace a file through a temporary file.
#include "tools/common/host_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "tools/common/temp_file.h"

namespace tools {
namespace {

// Reads a regular file whole through one descriptor, and makes, replaces or backs up files by
// name. SourceFile::Open checks the file's type and keeps the status taken then, which size(),
// links() and Metadata() go by, while Read() fetches the bytes from the same descriptor. The
// writing functions have TempFile::Write complete a file beside the target before it is renamed;
// when the rename fails, the TempFile's destructor removes it.
constexpr size_t kReadChunk = 64 * 1024;

// File systems that have no second links answer link(2) with one of these.
bool LinksUnsupported(int error) {
  return error == EPERM || error == EOPNOTSUPP || error == ENOSYS;
}

}  // namespace

FileResult<SourceFile> SourceFile::Open(const std::filesystem::path& path) {
  // O_NONBLOCK keeps the open from waiting on a FIFO that has no writer; the S_ISREG check below
  // then turns it away.
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return SystemError("cannot open", path);
  struct stat status {};
  if (fstat(fd, &status) != 0) {
    FileError error = SystemError("cannot read", path);
    close(fd);
    return error;
  }
  if (!S_ISREG(status.st_mode)) {
    close(fd);
    return FileError{path.string() + " is not a regular file", 0};
  }
  return SourceFile(fd, path, status);
}

SourceFile::SourceFile(int fd, std::filesystem::path path, const struct stat& status)
    : fd_(fd), path_(std::move(path)), status_(status) {}

// The moved-from object is left with -1, so only one destructor closes the descriptor.
SourceFile::SourceFile(SourceFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), path_(std::move(other.path_)), status_(other.status_) {}

SourceFile::~SourceFile() {
  if (fd_ >= 0) close(fd_);
}

FileResult<Bytes> SourceFile::Read() const {
  Bytes data;
  data.reserve(static_cast<size_t>(size()));
  // The size only reserves memory: reading goes on until pread gives 0, so a file that grew or
  // shrank is still read to its end. 100,000 bytes typically take reads of 65,536, 34,464 and 0.
  for (;;) {
    const size_t at = data.size();
    data.resize(at + kReadChunk);
    const ssize_t n = pread(fd_, data.data() + at, kReadChunk, static_cast<off_t>(at));
    if (n < 0 && errno == EINTR) {
      // Drops the unfilled chunk; otherwise the retry would start 64 KiB further on and leave
      // zeros in the data.
      data.resize(at);
      continue;
    }
    if (n < 0) return SystemError("cannot read", path_);
    data.resize(at + static_cast<size_t>(n));
    if (n == 0) return data;
  }
}

FileResult<FileMetadata> SourceFile::Metadata() const {
  return ReadMetadata(fd_, status_, path_);
}

FileResult<Bytes> ReadHostFile(const std::filesystem::path& path) {
  FileResult<SourceFile> file = SourceFile::Open(path);
  if (!file.ok()) return file.error();
  return file.value().Read();
}

bool IsSymbolicLink(const std::filesystem::path& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

bool NameTaken(const std::filesystem::path& path) {
  struct stat st {};
  // errno counts only when lstat failed: EACCES, say, gives true, ENOENT false.
  return lstat(path.c_str(), &st) == 0 || errno != ENOENT;
}

FileStatus ReplaceFile(const std::filesystem::path& target, std::span<const uint8_t> data,
                       const FileMetadata& from) {
  FileResult<TempFile> temp = TempFile::Write(target, data, from);
  if (!temp.ok()) return temp.error();
  return temp.value().RenameOver(target);
}

FileStatus WriteNewFile(const std::filesystem::path& target, std::span<const uint8_t> data,
                        const FileMetadata& from) {
  FileResult<TempFile> temp = TempFile::Write(target, data, from);
  if (!temp.ok()) return temp.error();
  return temp.value().RenameToNew(target);
}

FileStatus KeepBackup(const std::filesystem::path& original, const std::filesystem::path& backup,
                      std::span<const uint8_t> contents, const FileMetadata& from) {
  if (link(original.c_str(), backup.c_str()) == 0) return {};
  // A taken backup name gives EEXIST, which ends here; only the errors in LinksUnsupported go on
  // to the copy.
  if (!LinksUnsupported(errno)) {
    const int error = errno;
    return FileError{"cannot link " + original.string() + " to " + backup.string(), error};
  }
  FileResult<TempFile> copy = TempFile::Write(backup, contents, from);
  if (!copy.ok()) return copy.error();
  return copy.value().RenameToNew(backup);
}

FileStatus RemoveName(const std::filesystem::path& path) {
  if (unlink(path.c_str()) != 0) return SystemError("cannot remove", path);
  return {};
}

}  // namespace tools
