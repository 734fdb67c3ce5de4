// Whole-file reading and the steps that make or replace a file through a temporary file.
#include "tools/common/host_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "tools/common/temp_file.h"

namespace tools {
namespace {

constexpr mode_t kNewFileMode = 0666;
constexpr mode_t kPermissionBits = 07777;
constexpr size_t kReadChunk = 64 * 1024;

// File systems that have no second links answer link(2) with one of these.
bool LinksUnsupported(int error) {
  return error == EPERM || error == EOPNOTSUPP || error == ENOSYS;
}

FileResult<Bytes> ReadOpenFile(int fd, const std::filesystem::path& path) {
  struct stat st {};
  if (fstat(fd, &st) != 0) return SystemError("cannot read", path);
  if (!S_ISREG(st.st_mode)) return FileError{path.string() + " is not a regular file", 0};
  Bytes data;
  data.reserve(static_cast<size_t>(st.st_size));
  for (;;) {
    const size_t at = data.size();
    data.resize(at + kReadChunk);
    const ssize_t n = read(fd, data.data() + at, kReadChunk);
    if (n < 0 && errno == EINTR) {
      data.resize(at);
      continue;
    }
    if (n < 0) return SystemError("cannot read", path);
    data.resize(at + static_cast<size_t>(n));
    if (n == 0) return data;
  }
}

}  // namespace

FileResult<Bytes> ReadHostFile(const std::filesystem::path& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return SystemError("cannot open", path);
  FileResult<Bytes> data = ReadOpenFile(fd, path);
  close(fd);
  return data;
}

bool IsSymbolicLink(const std::filesystem::path& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

bool NameTaken(const std::filesystem::path& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0 || errno != ENOENT;
}

mode_t ModeFor(const std::filesystem::path& target) {
  struct stat st {};
  if (lstat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return st.st_mode & kPermissionBits;
  const mode_t mask = umask(0);
  umask(mask);
  return kNewFileMode & ~mask;
}

FileStatus ReplaceFile(const std::filesystem::path& target, std::span<const uint8_t> data) {
  FileResult<TempFile> temp = TempFile::Write(target, data, ModeFor(target));
  if (!temp.ok()) return temp.error();
  return temp.value().RenameOver(target);
}

FileStatus WriteNewFile(const std::filesystem::path& target, std::span<const uint8_t> data) {
  FileResult<TempFile> temp = TempFile::Write(target, data, ModeFor(target));
  if (!temp.ok()) return temp.error();
  return temp.value().RenameToNew(target);
}

FileStatus KeepBackup(const std::filesystem::path& original, const std::filesystem::path& backup,
                      std::span<const uint8_t> contents) {
  if (link(original.c_str(), backup.c_str()) == 0) return {};
  if (!LinksUnsupported(errno)) {
    const int error = errno;
    return FileError{"cannot link " + original.string() + " to " + backup.string(), error};
  }
  FileResult<TempFile> copy = TempFile::Write(backup, contents, ModeFor(original));
  if (!copy.ok()) return copy.error();
  return copy.value().RenameToNew(backup);
}

FileStatus RemoveName(const std::filesystem::path& path) {
  if (unlink(path.c_str()) != 0) return SystemError("cannot remove", path);
  return {};
}

}  // namespace tools
