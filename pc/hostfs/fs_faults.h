// SPDX-License-Identifier: MIT
// A seam in the host file layer: tests make host file calls fail the way a full disk, a read-only
// file system, a missing medium or a failing disk makes them fail, without needing such a disk.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pc::hostfs {

// The kinds of host file calls that the DOS file services make.
enum class FsOp : uint8_t {
  kStat,    // status of a name or of an open descriptor
  kList,    // reading a directory's entries
  kOpen,    // opening or creating a file
  kRead,    // reading from a descriptor
  kWrite,   // writing to a descriptor, truncating
  kClose,   // closing a descriptor
  kRemove,  // deleting a file
  kRename,  // renaming an entry
  kChange,  // permissions, modification time, the DOS attribute record
};
inline constexpr size_t kFsOpCount = 9;

// While it lives, the next `count` host calls of its kind fail with the host error `error` (an
// errno value); a negative count fails every call. Faults of one kind nest: the newest wins.
class FsFault {
 public:
  FsFault(FsOp op, int error, int count = -1);
  ~FsFault();
  FsFault(const FsFault&) = delete;
  FsFault& operator=(const FsFault&) = delete;

  // How many host calls this fault has failed so far.
  int hits() const { return hits_; }

 private:
  friend int InjectedFault(FsOp op);
  FsOp op_;
  int error_;
  int remaining_;
  int hits_ = 0;
  FsFault* previous_;
};

// Asked by the host file layer before each call: the host error to fail the call with, or 0.
int InjectedFault(FsOp op);

// True while any fault lives.
bool AnyFaultInjected();

}  // namespace pc::hostfs
