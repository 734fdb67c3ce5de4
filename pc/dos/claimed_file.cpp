#include "pc/dos/claimed_file.h"

#include <cerrno>

#include "pc/dos/handles.h"
#include "pc/dos/service.h"
#include "pc/host/dos_paths.h"
#include "pc/host/host_files.h"

namespace pc::dos {

namespace {

FileIdentity IdentityOf(const struct stat& st) {
  return FileIdentity{st.st_dev, st.st_ino};
}

}  // namespace

Status IdentifyOpenFile(uint16_t handle, FileIdentity& identity) {
  BeginCall();
  Handle* h = FindHandle(handle);
  if (h == nullptr || h->kind != HandleKind::kFile) return Status::Failure(Error::kInvalidHandle);
  return WithCriticalErrors([&]() -> Attempt {
    struct stat st {};
    if (hostfs::Fstat(h->fd, st) != 0) return HostFailure(errno, Transfer::kNone);
    identity = IdentityOf(st);
    return Status::Success();
  });
}

Status IdentifyFile(std::string_view name, FileIdentity& identity) {
  BeginCall();
  return WithCriticalErrors([&]() -> Attempt {
    DosPath p = ResolveDosName(name);
    if (!p.ok()) return NameFailure(p, Error::kFileNotFound);
    if (!p.exists) return Status::Failure(Error::kFileNotFound);
    identity = IdentityOf(p.st);
    return Status::Success();
  });
}

Status DeleteIfSame(std::string_view name, const FileIdentity& identity) {
  BeginCall();
  return WithCriticalErrors([&]() -> Attempt {
    DosPath p = ResolveDosName(name);
    if (!p.ok()) return NameFailure(p, Error::kFileNotFound);
    if (!p.exists) return Status::Failure(Error::kFileNotFound);
    if (IdentityOf(p.st) != identity) return Status::Failure(Error::kAccessDenied);
    if (hostfs::Remove(p.path) != 0) return HostFailure(errno, Transfer::kChange);
    return Status::Success();
  });
}

}  // namespace pc::dos
