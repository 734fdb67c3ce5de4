// SPDX-License-Identifier: MIT
#include "pc/dos/claimed_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cerrno>

#include "pc/dos/dos_paths.h"
#include "pc/dos/handles.h"
#include "pc/dos/service.h"
#include "pc/hostfs/host_files.h"

namespace pc::dos {

namespace {

// The identity of an open descriptor (empty path) or of an entry itself, not of what a symbolic
// link points to. 0, or the host error.
int IdentityOf(int dir_fd, const char* path, FileIdentity& identity) {
  struct statx sx {};
  // With an empty path, AT_EMPTY_PATH makes statx describe dir_fd itself, which is how an open
  // file is identified.
  int flags = (*path == '\0' ? AT_EMPTY_PATH : 0) | AT_SYMLINK_NOFOLLOW;
  if (::statx(dir_fd, path, flags, STATX_INO | STATX_BTIME, &sx) != 0) return errno;
  identity.device = makedev(sx.stx_dev_major, sx.stx_dev_minor);
  identity.inode = sx.stx_ino;
  // Not every file system reports a birth time. Both parts are then 0, and two identities compare
  // by device and inode alone.
  bool born = (sx.stx_mask & STATX_BTIME) != 0;
  identity.born_s = born ? sx.stx_btime.tv_sec : 0;
  identity.born_ns = born ? sx.stx_btime.tv_nsec : 0;
  return 0;
}

}  // namespace

Status IdentifyOpenFile(uint16_t handle, FileIdentity& identity) {
  BeginCall();
  Handle* h = FindHandle(handle);
  // Only handles of kind kFile have an identity here; others are refused as invalid.
  if (h == nullptr || h->kind != HandleKind::kFile) return Status::Failure(Error::kInvalidHandle);
  return WithCriticalErrors([&]() -> Attempt {
    if (int error = IdentityOf(h->fd, "", identity)) return HostFailure(error, Transfer::kNone);
    return Status::Success();
  });
}

Status IdentifyFile(std::string_view name, FileIdentity& identity) {
  BeginCall();
  return WithCriticalErrors([&]() -> Attempt {
    DosPath p = ResolveDosName(name);
    if (!p.ok()) return NameFailure(p, Error::kFileNotFound);
    if (!p.exists) return Status::Failure(Error::kFileNotFound);
    if (int error = IdentityOf(AT_FDCWD, p.path.c_str(), identity)) {
      return HostFailure(error, Transfer::kNone);
    }
    return Status::Success();
  });
}

// Resolves the name afresh and reads the identity of what it holds now, then deletes only on a
// full match with the identity taken earlier. A missing entry gives file not found.
Status DeleteIfSame(std::string_view name, const FileIdentity& identity) {
  BeginCall();
  return WithCriticalErrors([&]() -> Attempt {
    DosPath p = ResolveDosName(name);
    if (!p.ok()) return NameFailure(p, Error::kFileNotFound);
    if (!p.exists) return Status::Failure(Error::kFileNotFound);
    FileIdentity present;
    if (int error = IdentityOf(AT_FDCWD, p.path.c_str(), present)) {
      return HostFailure(error, Transfer::kNone);
    }
    // Has to come before the removal, which goes by path and would take whatever entry is there.
    // If the inode is 500 in both but the birth times differ, it is another file and stays.
    if (present != identity) return Status::Failure(Error::kAccessDenied);
    // Marked as a change, unlike the identity lookup above, which transfers nothing.
    if (hostfs::Remove(p.path) != 0) return HostFailure(errno, Transfer::kChange);
    return Status::Success();
  });
}

}  // namespace pc::dos
