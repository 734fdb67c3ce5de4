// SPDX-License-Identifier: MIT
#include "lister/directory_stack.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace pakscan {

namespace {

constexpr int kDirectoryFlags = O_RDONLY | O_CLOEXEC | O_DIRECTORY;
constexpr char kParent[] = "..";

// The identity of an open directory, or none (device and inode 0) when it cannot be had.
DirectoryId IdentityOf(int fd) {
  struct stat st {};
  if (fstat(fd, &st) != 0) return {0, 0};
  return {st.st_dev, st.st_ino};
}

}  // namespace

DirectoryStack::DirectoryStack(size_t open_limit, bool follow)
    : open_limit_(std::max<size_t>(open_limit, 1)),
      open_flags_(kDirectoryFlags | (follow ? 0 : O_NOFOLLOW)) {}

DirectoryStack::~DirectoryStack() {
  for (const ScanLevel& level : levels_) {
    if (level.fd >= 0) close(level.fd);
  }
}

void DirectoryStack::Enter(ScanLevel level) {
  ids_.insert(level.id);
  levels_.push_back(std::move(level));
  if (levels_.size() <= open_limit_ + 1) return;
  ScanLevel& outside = levels_[levels_.size() - 1 - open_limit_];
  if (outside.fd >= 0) close(outside.fd);
  outside.fd = -1;
}

int DirectoryStack::Leave() {
  ScanLevel left = std::move(levels_.back());
  levels_.pop_back();
  ids_.erase(left.id);
  const int error = !levels_.empty() && levels_.back().fd < 0 ? Reopen(left.fd) : 0;
  if (left.fd >= 0) close(left.fd);
  return error;
}

// Opens the innermost directory again, from the one just left when that one is open.
int DirectoryStack::Reopen(int from_fd) {
  ScanLevel& level = levels_.back();
  if (from_fd >= 0) {
    const int fd = openat(from_fd, kParent, kDirectoryFlags);
    if (fd >= 0 && IdentityOf(fd) == level.id) {
      level.fd = fd;
      return 0;
    }
    if (fd >= 0) close(fd);
  }
  return ReopenByNames();
}

// The outermost directory is always open, so the walk down starts at an open one.
int DirectoryStack::ReopenByNames() {
  size_t open = levels_.size() - 1;
  while (levels_[open].fd < 0) --open;
  int fd = levels_[open].fd;
  for (size_t i = open + 1; i < levels_.size(); ++i) {
    const int next = openat(fd, levels_[i].name.c_str(), open_flags_);
    const int error = errno;
    if (i > open + 1) close(fd);
    if (next < 0) return error;
    if (IdentityOf(next) != levels_[i].id) {
      close(next);
      return kMoved;
    }
    fd = next;
  }
  levels_.back().fd = fd;
  return 0;
}

}  // namespace pakscan
