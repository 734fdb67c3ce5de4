// SPDX-License-Identifier: MIT
#include "pc/dos/directory.h"

#include <sys/stat.h>

#include "dosname/host_names.h"
#include "pc/dos/dos_paths.h"
#include "pc/dos/opened_ahead.h"
#include "pc/dos/service.h"
#include "pc/dos/state.h"
#include "pc/hostfs/dos_attributes.h"
#include "pc/hostfs/host_files.h"
#include "pc/machine.h"

namespace pc::dos {

namespace {

// Carries out the DOS calls for the current drive and directory and for deleting, renaming and
// file attributes on host files. The calls that take a name resolve it to a host path within
// WithCriticalErrors, and the result tells whether the entry exists and what its host status is.
// Their checks rest on that result and come before any change to the host, so a refused call
// leaves the files as they were.
constexpr uint8_t kDriveDefault = 0;  // drive numbers of function 47h: 0 = current, 1 = A:
constexpr uint8_t kDriveNumberC = kDriveC + 1;
constexpr uint16_t kSettable = kAttrReadOnly | kAttrHidden | kAttrSystem | kAttrArchive;

// Goes by the owner's write permission alone; the bits for group and others do not count.
bool ReadOnly(const struct stat& st) {
  return (st.st_mode & S_IWUSR) == 0;
}

// Device and inode together name one host file, so two spellings or two hard links of it compare
// as the same.
bool SameEntry(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

uint8_t GetCurrentDrive() {
  BeginCall();
  return kDriveC;
}

Status GetCurrentDirectory(uint8_t drive, std::string& path) {
  BeginCall();
  // This call counts A: as 1, one more than the drive constants, because 0 stands for the current
  // drive.
  if (drive == kDriveA + 1 || drive == kDriveB + 1) {  // a floppy drive stays at its root
    path.clear();
    return Status::Success();
  }
  if (drive != kDriveDefault && drive != kDriveNumberC) {
    return Status::Failure(Error::kInvalidDrive);
  }
  // Filled in first as a local, so that the caller's path stays untouched when the lookup fails.
  std::string current;
  if (DosWorkingDirectory(current) != 0) return Status::Failure(Error::kPathNotFound);
  path = current;
  return Status::Success();
}

Status Delete(std::string_view name) {
  BeginCall();
  return WithCriticalErrors([&]() -> Attempt {
    DosPath p = ResolveDosName(name);
    if (!p.ok()) return NameFailure(p, Error::kFileNotFound);
    if (!p.exists) return Status::Failure(Error::kFileNotFound);
    // The read-only test has to be made here: a POSIX host decides a removal by the rights on the
    // directory, not on the file, and would let it through.
    if (S_ISDIR(p.st.st_mode) || ReadOnly(p.st)) return Status::Failure(Error::kAccessDenied);
    if (hostfs::Remove(p.path) != 0) return HostFailure(errno, Transfer::kChange);
    return Status::Success();
  });
}

Status GetAttributes(std::string_view name, uint16_t& attributes) {
  BeginCall();
  return WithCriticalErrors([&]() -> Attempt {
    // When this succeeds, the attributes are already filled in and the name is not resolved at
    // all.
    if (OpenAhead(name, attributes)) return Status::Success(attributes);
    DosPath p = ResolveDosName(name);
    if (!p.ok()) return NameFailure(p, Error::kFileNotFound);
    if (!p.exists) return Status::Failure(Error::kFileNotFound);
    attributes = hostfs::DosAttributes(p.path, p.st, Machine::Current().dos().attribute_records);
    return Status::Success(attributes);
  });
}

Status SetAttributes(std::string_view name, uint16_t attributes) {
  BeginCall();
  return WithCriticalErrors([&]() -> Attempt {
    // The settable bits add up to 0x27. So 0x21, read-only and archive, passes, while 0x10, the
    // directory bit, is refused before the name is even looked up.
    if (attributes & ~kSettable) return Status::Failure(Error::kAccessDenied);
    DosPath p = ResolveDosName(name);
    if (!p.ok()) return NameFailure(p, Error::kFileNotFound);
    if (!p.exists) return Status::Failure(Error::kFileNotFound);
    if (int error = hostfs::SetDosAttributes(p.path, p.st, static_cast<uint8_t>(attributes))) {
      return HostFailure(error, Transfer::kChange);
    }
    return Status::Success();
  });
}

Status Rename(std::string_view from, std::string_view to) {
  BeginCall();
  return WithCriticalErrors([&]() -> Attempt {
    DosPath source = ResolveDosName(from);
    if (!source.ok()) return NameFailure(source, Error::kFileNotFound);
    if (!source.exists) return Status::Failure(Error::kFileNotFound);
    DosPath target = ResolveDosName(to);
    // Another drive letter, also one without a drive, is never the same device.
    if ((target.fault == NameFault::kNoDisk || target.fault == NameFault::kInvalidDrive) &&
        target.drive != source.drive) {
      return Status::Failure(Error::kNotSameDevice);
    }
    // A target that does not exist is the normal case and passes as ok; only a name or path that
    // cannot be resolved fails here.
    if (!target.ok()) return NameFailure(target, Error::kPathNotFound);
    // Names are matched without regard to case, so renaming FOO.TXT to foo.txt can find the source
    // itself as the target. That must not count as a name already taken, as any other existing
    // entry does.
    bool same = target.exists && SameEntry(target.st, source.st);
    if (target.exists && !same) return Status::Failure(Error::kAccessDenied);
    // The new name as given: a change of letter case only is a rename too.
    std::string new_path = JoinHostPath(target.dir, dosname::HostName(target.leaf));
    // The entry already has exactly this path, so there is nothing to change and the call
    // succeeds.
    if (new_path == source.path) return Status::Success();
    if (hostfs::Rename(source.path, new_path, !same) != 0) {
      return HostFailure(errno, Transfer::kChange, Error::kPathNotFound);
    }
    return Status::Success();
  });
}

}  // namespace pc::dos
