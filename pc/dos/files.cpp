// SPDX-License-Identifier: MIT
#include "pc/dos/files.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "pc/bios/keyboard.h"
#include "pc/dos/directory.h"
#include "pc/dos/dos_paths.h"
#include "pc/dos/handles.h"
#include "pc/dos/opened_ahead.h"
#include "pc/dos/service.h"
#include "pc/dos/state.h"
#include "pc/host/host_output.h"
#include "pc/host/host_text.h"
#include "pc/hostfs/dos_attributes.h"
#include "pc/machine.h"

namespace pc::dos {

namespace {

constexpr size_t kMaxTransfer = 0xFFFF;  // CX of functions 3Fh and 40h
constexpr uint8_t kAccessMask = 0x07;    // bits 0-2 of the access byte; the rest are sharing
constexpr size_t kMaxConsoleLine = 127;  // DOS's line input buffer, the CR included
constexpr uint8_t kBackspace = 0x08;
constexpr uint8_t kCarriageReturn = 0x0D;

DosState& State() {
  return Machine::Current().dos();
}

std::optional<uint16_t> FreeHandle() {
  auto& handles = State().handles;
  for (uint16_t h = 0; h < kMaxHandles; ++h) {
    if (handles[h].kind == HandleKind::kFree) return h;
  }
  return std::nullopt;
}

bool ReadOnly(const struct stat& st) {
  return (st.st_mode & S_IWUSR) == 0;
}

bool IsDiskFile(int fd) {
  struct stat st {};
  return hostfs::Fstat(fd, st) == 0 && S_ISREG(st.st_mode);
}

// Console input as DOS reads it from the keyboard: a line with echo and Backspace, handed out
// with its CR LF, over as many reads as it takes.
void ReadConsoleLine(std::string& line) {
  Machine& m = Machine::Current();
  line.clear();
  for (;;) {
    uint16_t key = bios::ReadKey();
    auto ch = static_cast<uint8_t>(key & 0xFF);
    if (key == bios::kKeyCtrlBreak || ch == bios::kCtrlC) {
      m.ConsoleWrite("^C\r\n");
      line.clear();
      BeginCall();  // the break check: the program ends here unless its handler returns
      continue;
    }
    if (ch == kCarriageReturn) {
      m.ConsoleWrite("\r\n");
      line += "\r\n";
      return;
    }
    if (ch == kBackspace) {
      if (!line.empty()) {
        line.pop_back();
        m.ConsoleWrite("\b \b");
      }
      continue;
    }
    if (ch == 0 || ch == 0xE0 || line.size() + 2 >= kMaxConsoleLine) continue;
    line += static_cast<char>(ch);
    m.ConsoleWrite(std::string(1, static_cast<char>(ch)));
  }
}

Status ReadConsole(std::span<uint8_t> buffer, uint16_t& count) {
  std::string& line = State().console_line;
  if (line.empty()) ReadConsoleLine(line);
  size_t n = std::min(buffer.size(), line.size());
  std::memcpy(buffer.data(), line.data(), n);
  line.erase(0, n);
  count = static_cast<uint16_t>(n);
  return Status::Success(count);
}

// Writes to a host descriptor behind a standard handle: the program's bytes cross as host text
// (pc/host/host_text.h). A full disk reports how many of the DOS bytes got through whole.
Status WriteTranslated(int fd, std::span<const uint8_t> data, uint16_t& count) {
  std::string out;
  out.reserve(data.size());
  std::vector<size_t> ends;  // the length of `out` after each DOS byte, once one grew
  for (size_t i = 0; i < data.size(); ++i) {
    size_t before = out.size();
    AppendHostText(out, data[i]);
    if (ends.empty() && out.size() == before + 1) continue;
    if (ends.empty()) {
      ends.reserve(data.size());
      for (size_t j = 1; j <= i; ++j) ends.push_back(j);
    }
    ends.push_back(out.size());
  }
  bool device = !IsDiskFile(fd);
  size_t sent = 0;
  Status s = WithCriticalErrors([&]() -> Attempt {
    while (sent < out.size()) {
      ssize_t n = hostfs::Write(fd, out.data() + sent, out.size() - sent);
      if (n < 0 && RetryWrite(fd, errno)) continue;
      if (n < 0 && DiskFull(errno)) break;
      if (n < 0) return HostFailure(errno, Transfer::kWrite, Error::kFileNotFound, device);
      if (n == 0) break;
      sent += static_cast<size_t>(n);
    }
    return Status::Success();
  });
  if (!s.ok()) return s;
  count =
      ends.empty()
          ? static_cast<uint16_t>(sent)
          : static_cast<uint16_t>(std::upper_bound(ends.begin(), ends.end(), sent) - ends.begin());
  return Status::Success(count);
}

Status WriteFile(Handle& file, std::span<const uint8_t> data, uint16_t& count) {
  if (file.position < 0) return Status::Success(0);  // before the start: nothing goes
  size_t done = 0;
  Status s = WithCriticalErrors([&]() -> Attempt {
    if (data.empty()) {  // a write of no bytes cuts or extends the file at the pointer
      if (hostfs::Truncate(file.fd, file.position) == 0) return Status::Success();
      if (DiskFull(errno)) return Status::Success();
      return HostFailure(errno, Transfer::kWrite);
    }
    while (done < data.size()) {
      ssize_t n = hostfs::WriteAt(file.fd, data.data() + done, data.size() - done,
                                  static_cast<off_t>(file.position + static_cast<int64_t>(done)));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && DiskFull(errno)) break;
      if (n < 0) return HostFailure(errno, Transfer::kWrite);
      if (n == 0) break;
      done += static_cast<size_t>(n);
    }
    return Status::Success();
  });
  if (!s.ok()) return s;
  file.written = true;
  file.position += static_cast<int64_t>(done);
  count = static_cast<uint16_t>(done);
  return Status::Success(count);
}

Status ReadFile(Handle& file, std::span<uint8_t> buffer, uint16_t& count) {
  if (file.position < 0) return Status::Success(0);
  size_t done = 0;
  Status s = WithCriticalErrors([&]() -> Attempt {
    while (done < buffer.size()) {
      ssize_t n = hostfs::ReadAt(file.fd, buffer.data() + done, buffer.size() - done,
                                 static_cast<off_t>(file.position + static_cast<int64_t>(done)));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return HostFailure(errno, Transfer::kRead);
      if (n == 0) break;
      done += static_cast<size_t>(n);
    }
    return Status::Success();
  });
  if (!s.ok()) return s;
  file.position += static_cast<int64_t>(done);
  count = static_cast<uint16_t>(done);
  return Status::Success(count);
}

Status ReadStandard(int fd, std::span<uint8_t> buffer, uint16_t& count) {
  bool device = !IsDiskFile(fd);
  ssize_t n = 0;
  Status s = WithCriticalErrors([&]() -> Attempt {
    do {
      n = hostfs::Read(fd, buffer.data(), buffer.size());
    } while (n < 0 && errno == EINTR);
    if (n < 0) return HostFailure(errno, Transfer::kRead, Error::kFileNotFound, device);
    return Status::Success();
  });
  if (!s.ok()) return s;
  count = static_cast<uint16_t>(n);
  return Status::Success(count);
}

hostfs::HostFileId FileId(const struct stat& st) {
  return hostfs::HostFileId{st.st_dev, st.st_ino};
}

hostfs::DosStamp Now() {
  return hostfs::ToDosStamp(std::time(nullptr));
}

// A host descriptor that is closed unless it is handed on.
struct OwnedFd {
  explicit OwnedFd(int descriptor) : fd(descriptor) {}
  ~OwnedFd() {
    if (fd >= 0) ::close(fd);
  }
  OwnedFd(const OwnedFd&) = delete;
  OwnedFd& operator=(const OwnedFd&) = delete;
  int Release() { return std::exchange(fd, -1); }
  int fd;
};

Status NewFileHandle(uint16_t slot, int fd, uint8_t mode, uint16_t& handle) {
  Handle& h = State().handles[slot];
  h = Handle{};
  h.kind = HandleKind::kFile;
  h.fd = fd;
  h.access = mode;
  handle = slot;
  return Status::Success(handle);
}

// A file just created or cut to nothing: DOS gives the entry the attributes asked for, also when
// it replaces a file, and the program a handle for reading and writing.
Attempt HandOutCreated(const DosPath& p, int fd, uint16_t attributes, uint16_t slot,
                       uint16_t& handle) {
  if (p.exists || (attributes & ~kAttrArchive) != 0) {
    struct stat st {};
    int error = hostfs::Fstat(fd, st) == 0 ? 0 : errno;
    if (error == 0)
      error = hostfs::SetDosAttributes(p.path, st, static_cast<uint8_t>(attributes | kAttrArchive));
    if (error != 0) {
      hostfs::Close(fd);
      return HostFailure(error, Transfer::kChange);
    }
  }
  return NewFileHandle(slot, fd, kAccessReadWrite, handle);
}

mode_t CreationMode(uint16_t attributes) {
  return (attributes & kAttrReadOnly) ? 0444 : 0666;
}

}  // namespace

Handle* FindHandle(uint16_t handle) {
  if (handle >= kMaxHandles) return nullptr;
  Handle& h = State().handles[handle];
  if (h.kind == HandleKind::kFree || h.kind == HandleKind::kReserved) return nullptr;
  return &h;
}

int HostDescriptor(uint16_t handle, const Handle& h) {
  if (h.kind == HandleKind::kFile) return h.fd;
  return Machine::Current().host().StandardHandle(handle);
}

Attempt FinishHandle(Handle& h, int fd) {
  struct stat st {};
  if (h.stamp && fd >= 0 && hostfs::Fstat(fd, st) == 0 && S_ISREG(st.st_mode)) {
    // A stamp read clamped and given back as it was read brings back the time behind it.
    std::optional<time_t> remembered = State().clamped_stamps.HostTimeFor(*h.stamp, FileId(st));
    if (hostfs::SetModified(fd, remembered.value_or(hostfs::FromDosStamp(*h.stamp))) != 0) {
      return HostFailure(errno, Transfer::kChange);
    }
  }
  h.stamp.reset();
  if (h.written && h.kind == HandleKind::kFile) {
    if (int error = hostfs::MarkArchived(fd)) return HostFailure(error, Transfer::kChange);
  }
  h.written = false;
  return Status::Success();
}

namespace {

// How a create treats a file that is there already.
enum class Existing : uint8_t {
  kTruncate,  // 3Ch: a regular file that is not read-only is cut to nothing
  kRefuse,    // 5Bh: any entry of the name refuses the call
};

Status CreateFile(std::string_view name, uint16_t attributes, Existing existing, uint16_t& handle) {
  BeginCall();
  return WithCriticalErrors([&]() -> Attempt {
    if (attributes & (kAttrVolume | kAttrDirectory)) return Status::Failure(Error::kAccessDenied);
    std::optional<uint16_t> slot = FreeHandle();
    if (!slot) return Status::Failure(Error::kTooManyOpenFiles);
    DosPath p = ResolveDosName(name);
    if (!p.ok()) return NameFailure(p, Error::kPathNotFound);
    int flags = O_RDWR | O_CREAT;
    if (existing == Existing::kRefuse) {
      // Any entry of the name in another letter case is the same DOS name; the host's exclusive
      // creation settles a race with another program creating the very spelling.
      if (p.exists) return Status::Failure(Error::kFileExists);
      flags |= O_EXCL;
    } else {
      if (p.exists && (!S_ISREG(p.st.st_mode) || ReadOnly(p.st))) {
        return Status::Failure(Error::kAccessDenied);
      }
      // Never through a symbolic link, which may point to anyone's file anywhere.
      flags |= O_TRUNC | O_NOFOLLOW;
    }
    int fd = hostfs::Open(p.path, flags, CreationMode(attributes));
    if (fd < 0 && errno == EEXIST) return Status::Failure(Error::kFileExists);
    if (fd < 0 && errno == ELOOP) return Status::Failure(Error::kAccessDenied);
    if (fd < 0) return HostFailure(errno, Transfer::kChange, Error::kPathNotFound);
    return HandOutCreated(p, fd, attributes, *slot, handle);
  });
}

}  // namespace

Status Create(std::string_view name, uint16_t attributes, uint16_t& handle) {
  return CreateFile(name, attributes, Existing::kTruncate, handle);
}

Status CreateNew(std::string_view name, uint16_t attributes, uint16_t& handle) {
  return CreateFile(name, attributes, Existing::kRefuse, handle);
}

Status Open(std::string_view name, uint8_t access, uint16_t& handle) {
  OwnedFd ahead(TakeOpenedAhead(name));
  BeginCall();
  uint8_t mode = access & kAccessMask;
  return WithCriticalErrors([&]() -> Attempt {
    if (mode > kAccessReadWrite) return Status::Failure(Error::kInvalidAccess);
    std::optional<uint16_t> slot = FreeHandle();
    if (!slot) return Status::Failure(Error::kTooManyOpenFiles);
    if (ahead.fd >= 0 && mode == kAccessRead) {
      // The attribute call just before opened this very file (pc/dos/opened_ahead.h).
      return NewFileHandle(*slot, ahead.Release(), mode, handle);
    }
    // The exact spelling is opened first, the host's lookup then being the only one; a name
    // that is not there under it is matched without regard to case. Without blocking, so that
    // a pipe or a device is not waited on before it is refused below.
    int flags = mode == kAccessRead ? O_RDONLY : mode == kAccessWrite ? O_WRONLY : O_RDWR;
    flags |= O_NONBLOCK | O_NOCTTY;
    DosPath p = ResolveDosName(name, Leaf::kUnchecked);
    if (!p.ok()) return NameFailure(p, Error::kFileNotFound);
    int fd = hostfs::Open(p.path, flags);
    if (fd < 0 && (errno == ENOENT || errno == ENOTDIR)) {
      p = ResolveDosName(name);
      if (!p.ok()) return NameFailure(p, Error::kFileNotFound);
      if (!p.exists) return Status::Failure(Error::kFileNotFound);
      fd = hostfs::Open(p.path, flags);
    }
    Transfer transfer = mode == kAccessRead ? Transfer::kNone : Transfer::kChange;
    if (fd < 0) {
      // A directory, pipe or device is refused as such, whatever the host said of opening it.
      int error = errno;
      struct stat st {};
      if (hostfs::Stat(p.path, st) == 0 && !S_ISREG(st.st_mode)) {
        return Status::Failure(Error::kAccessDenied);
      }
      return HostFailure(error, transfer);
    }
    struct stat st {};
    if (hostfs::Fstat(fd, st) != 0) {
      int error = errno;
      hostfs::Close(fd);
      return HostFailure(error, transfer);
    }
    // Read-only is checked here rather than left to the host, which lets its superuser write
    // anything.
    if (!S_ISREG(st.st_mode) || (mode != kAccessRead && ReadOnly(st))) {
      hostfs::Close(fd);
      return Status::Failure(Error::kAccessDenied);
    }
    return NewFileHandle(*slot, fd, mode, handle);
  });
}

Status Close(uint16_t handle) {
  BeginCall();
  Handle* h = FindHandle(handle);
  if (h == nullptr) return Status::Failure(Error::kInvalidHandle);
  int fd = HostDescriptor(handle, *h);
  Status s = WithCriticalErrors([&] { return FinishHandle(*h, fd); });
  bool owned = h->kind == HandleKind::kFile;
  *h = Handle{};
  if (!owned || hostfs::Close(fd) == 0 || !s.ok()) return s;
  // The descriptor is gone whatever the answer: a retry finds nothing left to do.
  Attempt failed = HostFailure(errno, Transfer::kChange);
  if (!failed.critical) return failed.status;
  return AskRetry(*failed.critical) ? Status::Success()
                                    : Status::Failure(Error::kFailOnCriticalError);
}

Status Read(uint16_t handle, std::span<uint8_t> buffer, uint16_t& count) {
  BeginCall();
  count = 0;
  Handle* h = FindHandle(handle);
  if (h == nullptr) return Status::Failure(Error::kInvalidHandle);
  buffer = buffer.first(std::min(buffer.size(), kMaxTransfer));
  if (h->kind == HandleKind::kFile) {
    if (h->access == kAccessWrite) return Status::Failure(Error::kAccessDenied);
    return ReadFile(*h, buffer, count);
  }
  int fd = HostDescriptor(handle, *h);
  return fd < 0 ? ReadConsole(buffer, count) : ReadStandard(fd, buffer, count);
}

Status Write(uint16_t handle, std::span<const uint8_t> data, uint16_t& count) {
  BeginCall();
  count = 0;
  Handle* h = FindHandle(handle);
  if (h == nullptr) return Status::Failure(Error::kInvalidHandle);
  data = data.first(std::min(data.size(), kMaxTransfer));
  if (h->kind == HandleKind::kFile) {
    if (h->access == kAccessRead) return Status::Failure(Error::kAccessDenied);
    return WriteFile(*h, data, count);
  }
  int fd = HostDescriptor(handle, *h);
  if (fd >= 0) return WriteTranslated(fd, data, count);
  Machine::Current().ConsoleWrite(
      std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
  count = static_cast<uint16_t>(data.size());
  return Status::Success(count);
}

Status Seek(uint16_t handle, SeekOrigin origin, int32_t distance, uint32_t& position) {
  BeginCall();
  if (origin != SeekOrigin::kStart && origin != SeekOrigin::kCurrent &&
      origin != SeekOrigin::kEnd) {
    return Status::Failure(Error::kInvalidFunction);
  }
  Handle* h = FindHandle(handle);
  if (h == nullptr) return Status::Failure(Error::kInvalidHandle);
  int fd = HostDescriptor(handle, *h);
  if (h->kind != HandleKind::kFile) {
    // A device has no position; a host file behind a standard handle keeps the host's.
    position = 0;
    if (fd < 0 || !IsDiskFile(fd)) return Status::Success(0);
    int whence = origin == SeekOrigin::kStart     ? SEEK_SET
                 : origin == SeekOrigin::kCurrent ? SEEK_CUR
                                                  : SEEK_END;
    off_t at = hostfs::Seek(fd, distance, whence);
    if (at < 0) return HostFailure(errno, Transfer::kNone).status;
    position = static_cast<uint32_t>(at);
    return Status::Success(static_cast<uint16_t>(position));
  }
  return WithCriticalErrors([&]() -> Attempt {
    int64_t base = 0;
    if (origin == SeekOrigin::kCurrent) base = h->position;
    if (origin == SeekOrigin::kEnd) {
      struct stat st {};
      if (hostfs::Fstat(fd, st) != 0) return HostFailure(errno, Transfer::kNone);
      base = st.st_size;
    }
    h->position = base + distance;
    position = static_cast<uint32_t>(h->position);  // DOS's pointer is 32 bits, also below 0
    return Status::Success(static_cast<uint16_t>(position));
  });
}

Status GetDeviceInfo(uint16_t handle, uint16_t& info) {
  BeginCall();
  Handle* h = FindHandle(handle);
  if (h == nullptr) return Status::Failure(Error::kInvalidHandle);
  constexpr uint16_t kConsole = kDevIsDevice | kDevConsoleInput | kDevConsoleOutput;
  if (h->kind == HandleKind::kFile) {
    info = kDriveC;  // a disk file: bits 0-5 hold its drive
    return Status::Success(info);
  }
  int fd = HostDescriptor(handle, *h);
  if (fd < 0 || ::isatty(fd)) {
    info = kConsole;
  } else {
    info = IsDiskFile(fd) ? uint16_t{kDriveC} : kDevIsDevice;
  }
  return Status::Success(info);
}

Status GetFileDateTime(uint16_t handle, uint16_t& time, uint16_t& date) {
  BeginCall();
  Handle* h = FindHandle(handle);
  if (h == nullptr) return Status::Failure(Error::kInvalidHandle);
  int fd = HostDescriptor(handle, *h);
  return WithCriticalErrors([&]() -> Attempt {
    hostfs::DosStamp stamp;
    if (h->stamp) {
      stamp = *h->stamp;
    } else if (fd >= 0 && (h->kind == HandleKind::kFile || IsDiskFile(fd))) {
      struct stat st {};
      if (hostfs::Fstat(fd, st) != 0) return HostFailure(errno, Transfer::kNone);
      stamp = hostfs::ToDosStamp(st.st_mtime);
      if (!hostfs::DosCanHold(st.st_mtime)) {
        State().clamped_stamps.Remember(stamp, FileId(st), st.st_mtime);
      }
    } else {
      stamp = Now();  // a device: DOS reports the present moment
    }
    time = stamp.time;
    date = stamp.date;
    return Status::Success();
  });
}

Status SetFileDateTime(uint16_t handle, uint16_t time, uint16_t date) {
  BeginCall();
  Handle* h = FindHandle(handle);
  if (h == nullptr) return Status::Failure(Error::kInvalidHandle);
  h->stamp = hostfs::DosStamp{time, date};
  return Status::Success();
}

}  // namespace pc::dos
