// SPDX-License-Identifier: MIT
// The directories of a tree scan, from the one named down to the one being read, each with its
// entries and the next one to visit: the scan's place in the tree, kept on the heap, so that a
// tree of any depth is walked without recursion.
//
// Only the outermost directory and the innermost `open_limit` hold a descriptor, so a tree of
// any depth needs a bounded number of them. When the scan comes back to a directory whose
// descriptor was closed, that directory is opened again: through ".." of the directory it
// leaves when that is the same directory (same device and inode), else by the names that led to
// it from the nearest open directory above, each checked to be the directory entered then.
#pragma once

#include <sys/types.h>

#include <compare>
#include <cstddef>
#include <set>
#include <string>
#include <vector>

#include "lister/directory_listing.h"

namespace pakscan {

struct DirectoryId {
  dev_t device;
  ino_t inode;
  auto operator<=>(const DirectoryId&) const = default;
};

struct ScanLevel {
  std::string name;  // the entry it was entered by (empty for the outermost directory)
  DirectoryId id;
  std::vector<DirectoryEntry> entries;  // sorted
  size_t next = 0;                      // the entry to visit next
  size_t path_size = 0;                 // the length of its path in the scan's path
  int fd = -1;                          // -1 while closed
};

class DirectoryStack {
 public:
  // What Leave gives when the directory to go back to is no longer the one entered: it was moved
  // or replaced during the scan.
  static constexpr int kMoved = -1;

  // `follow`: the names were entered following symbolic links.
  DirectoryStack(size_t open_limit, bool follow);
  ~DirectoryStack();
  DirectoryStack(const DirectoryStack&) = delete;
  DirectoryStack& operator=(const DirectoryStack&) = delete;

  bool empty() const { return levels_.empty(); }
  ScanLevel& Innermost() { return levels_.back(); }
  // Whether the directory is one of those on the stack: entering it again would be a loop.
  bool Holds(DirectoryId id) const { return ids_.contains(id); }

  // Enters the directory, whose descriptor `level.fd` it takes over.
  void Enter(ScanLevel level);
  // Leaves the innermost directory. Gives 0 when the one around it (if any) is open again, else
  // the errno of the failure to open it, or kMoved; its descriptor stays closed then.
  int Leave();

 private:
  int Reopen(int from_fd);
  int ReopenByNames();

  std::vector<ScanLevel> levels_;
  std::set<DirectoryId> ids_;
  size_t open_limit_;
  int open_flags_;
};

}  // namespace pakscan
