// SPDX-License-Identifier: MIT
// The host file calls that the DOS file services make, each through the fault seam
// (pc/hostfs/fs_faults.h). They behave as their POSIX namesakes: -1 with errno on failure.
#pragma once

#include <dirent.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <ctime>
#include <optional>
#include <string>

namespace pc::hostfs {

int Stat(const std::string& path, struct stat& st);      // follows symbolic links
int LinkStat(const std::string& path, struct stat& st);  // a symbolic link itself
int Fstat(int fd, struct stat& st);
int Open(const std::string& path, int flags, mode_t mode = 0);
int Close(int fd);
ssize_t Read(int fd, void* buffer, size_t count);
ssize_t Write(int fd, const void* data, size_t count);
ssize_t ReadAt(int fd, void* buffer, size_t count, off_t offset);
ssize_t WriteAt(int fd, const void* data, size_t count, off_t offset);
off_t Seek(int fd, off_t offset, int whence);
int Truncate(int fd, off_t length);
int Remove(const std::string& path);
// Renames; with no_replace an existing entry at `to` makes it fail with EEXIST.
int Rename(const std::string& from, const std::string& to, bool no_replace);
// The permissions of the entry itself, never of what a symbolic link points to.
int ChangeMode(const std::string& path, mode_t mode);
int SetModified(int fd, time_t when);  // the modification time; the access time stays
// Extended attributes of a name or of a descriptor. Reading a name follows symbolic links;
// setting one never does.
ssize_t GetXattr(const std::string& path, const char* name, void* value, size_t size);
ssize_t GetXattr(int fd, const char* name, void* value, size_t size);
int SetXattr(const std::string& path, const char* name, const void* value, size_t size);
int SetXattr(int fd, const char* name, const void* value, size_t size);

// The entries of a host directory, "." and ".." left out.
class Directory {
 public:
  explicit Directory(const std::string& path);
  ~Directory();
  Directory(const Directory&) = delete;
  Directory& operator=(const Directory&) = delete;

  // The next entry's name; none at the end or on failure (then error() is the errno).
  std::optional<std::string> Next();
  int error() const { return error_; }

 private:
  DIR* dir_ = nullptr;
  int error_ = 0;
};

}  // namespace pc::hostfs
