// SPDX-License-Identifier: MIT
#include "pc/hostfs/host_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "pc/hostfs/fs_faults.h"

namespace pc::hostfs {

namespace {

// True (with errno set) when the seam fails this call.
bool Faulted(FsOp op) {
  // Asking uses up one of a counted fault's failures, so a wrapper asks once, before its host
  // call.
  int error = InjectedFault(op);
  if (error == 0) return false;
  errno = error;
  return true;
}

}  // namespace

int Stat(const std::string& path, struct stat& st) {
  return Faulted(FsOp::kStat) ? -1 : ::stat(path.c_str(), &st);
}

int LinkStat(const std::string& path, struct stat& st) {
  return Faulted(FsOp::kStat) ? -1 : ::lstat(path.c_str(), &st);
}

int Fstat(int fd, struct stat& st) {
  return Faulted(FsOp::kStat) ? -1 : ::fstat(fd, &st);
}

int Open(const std::string& path, int flags, mode_t mode) {
  // Close-on-exec keeps the descriptor from passing to a program that this process executes.
  return Faulted(FsOp::kOpen) ? -1 : ::open(path.c_str(), flags | O_CLOEXEC, mode);
}

int Close(int fd) {
  if (Faulted(FsOp::kClose)) {
    ::close(fd);  // the descriptor is gone either way, as after a failing close(2)
    return -1;
  }
  return ::close(fd);
}

ssize_t Read(int fd, void* buffer, size_t count) {
  return Faulted(FsOp::kRead) ? -1 : ::read(fd, buffer, count);
}

ssize_t Write(int fd, const void* data, size_t count) {
  return Faulted(FsOp::kWrite) ? -1 : ::write(fd, data, count);
}

ssize_t ReadAt(int fd, void* buffer, size_t count, off_t offset) {
  // Reads at `offset` without moving the descriptor's own position, which Read and Seek share.
  return Faulted(FsOp::kRead) ? -1 : ::pread(fd, buffer, count, offset);
}

ssize_t WriteAt(int fd, const void* data, size_t count, off_t offset) {
  return Faulted(FsOp::kWrite) ? -1 : ::pwrite(fd, data, count, offset);
}

off_t Seek(int fd, off_t offset, int whence) {
  // Not put through the seam: FsOp has no kind for seeks.
  return ::lseek(fd, offset, whence);
}

int Truncate(int fd, off_t length) {
  return Faulted(FsOp::kWrite) ? -1 : ::ftruncate(fd, length);
}

int Remove(const std::string& path) {
  return Faulted(FsOp::kRemove) ? -1 : ::unlink(path.c_str());
}

int Rename(const std::string& from, const std::string& to, bool no_replace) {
  if (Faulted(FsOp::kRename)) return -1;
  if (!no_replace) return ::rename(from.c_str(), to.c_str());
  int result = ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE);
  // Only these two errors lead to the plain rename. EEXIST has to be returned, since a plain
  // rename would replace the entry at `to`.
  if (result == 0 || (errno != EINVAL && errno != ENOSYS)) return result;
  // A file system without the no-replace flag: the caller has checked that `to` is free.
  return ::rename(from.c_str(), to.c_str());
}

int ChangeMode(const std::string& path, mode_t mode) {
  // Without the no-follow flag, a symbolic link would pass the change on to its target.
  return Faulted(FsOp::kChange) ? -1
                                : ::fchmodat(AT_FDCWD, path.c_str(), mode, AT_SYMLINK_NOFOLLOW);
}

int SetModified(int fd, time_t when) {
  if (Faulted(FsOp::kChange)) return -1;
  // The first element is the access time, which UTIME_OMIT leaves alone; the second is the
  // modification time, in whole seconds.
  struct timespec times[2] = {{0, UTIME_OMIT}, {when, 0}};
  return ::futimens(fd, times);
}

ssize_t GetXattr(const std::string& path, const char* name, void* value, size_t size) {
  // Counts as a status call, so a kStat fault with a count of 1 that Stat has used up no longer
  // fails the attribute read after it.
  return Faulted(FsOp::kStat) ? -1 : ::getxattr(path.c_str(), name, value, size);
}

ssize_t GetXattr(int fd, const char* name, void* value, size_t size) {
  return Faulted(FsOp::kStat) ? -1 : ::fgetxattr(fd, name, value, size);
}

int SetXattr(const std::string& path, const char* name, const void* value, size_t size) {
  // Flags of 0 create the attribute or replace its value, so callers need not know whether it
  // exists.
  return Faulted(FsOp::kChange) ? -1 : ::lsetxattr(path.c_str(), name, value, size, 0);
}

int SetXattr(int fd, const char* name, const void* value, size_t size) {
  return Faulted(FsOp::kChange) ? -1 : ::fsetxattr(fd, name, value, size, 0);
}

Directory::Directory(const std::string& path) {
  // A constructor has no result to return, so a failure is kept in error_ with dir_ null; Next
  // then gives no name and leaves that error as it is.
  if (Faulted(FsOp::kList)) {
    error_ = errno;
    return;
  }
  dir_ = ::opendir(path.c_str());
  if (dir_ == nullptr) error_ = errno;
}

Directory::~Directory() {
  if (dir_ != nullptr) ::closedir(dir_);
}

std::optional<std::string> Directory::Next() {
  if (dir_ == nullptr) return std::nullopt;
  for (;;) {
    // Asked before each readdir, so the skipped "." and ".." use up a fault's count as well.
    if (Faulted(FsOp::kList)) {
      error_ = errno;
      return std::nullopt;
    }
    // readdir returns null both at the end and on failure, and leaves errno alone at the end.
    // Without this reset, an older error would make a complete listing look failed.
    errno = 0;
    const dirent* entry = ::readdir(dir_);
    if (entry == nullptr) {
      error_ = errno;
      return std::nullopt;
    }
    // Copied at once, because the next readdir on this stream may overwrite the entry.
    std::string name = entry->d_name;
    if (name != "." && name != "..") return name;
  }
}

}  // namespace pc::hostfs
