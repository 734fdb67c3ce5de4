// SPDX-License-Identifier: MIT
// Temporary files and the registry of their names that the termination signals' handler reads.
// The registry is changed only while the termination signals are held, so the handler never
// sees an entry half written; the handler itself calls only async-signal-safe functions.
#include "tools/common/temp_file.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <utility>

#include "tools/common/termination_signals.h"

namespace tools {
namespace {

constexpr const char* kTempName = ".dostool.XXXXXX";

struct TempSlot {
  volatile sig_atomic_t used = 0;
  char path[PATH_MAX] = {};
};

TempSlot g_temp_slots[kMaxTempFiles];
bool g_handlers_installed = false;

void RemoveTempFilesAndEnd(int signal) {
  for (const TempSlot& slot : g_temp_slots) {
    if (slot.used) unlink(slot.path);
  }
  // The handler was reset to the default action on entry; the signal raised here waits until
  // the handler returns and then ends the tool as it would have without one.
  raise(signal);
}

// Catches the termination signals, except those the tool was started with ignored.
void InstallHandlers() {
  if (g_handlers_installed) return;
  g_handlers_installed = true;
  for (const int signal : kTerminationSignals) {
    struct sigaction previous {};
    sigaction(signal, nullptr, &previous);
    if (previous.sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = RemoveTempFilesAndEnd;
    action.sa_mask = TerminationSignalSet();
    action.sa_flags = SA_RESETHAND;
    sigaction(signal, &action, nullptr);
  }
}

int FreeSlot() {
  for (int i = 0; i < kMaxTempFiles; ++i) {
    if (!g_temp_slots[i].used) return i;
  }
  return -1;
}

FileStatus WriteAll(int fd, std::span<const uint8_t> data, const std::filesystem::path& path) {
  size_t done = 0;
  while (done < data.size()) {
    const ssize_t n = write(fd, data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return SystemError("cannot write", path);
    if (n == 0) return FileError{"cannot write " + path.string(), EIO};
    done += static_cast<size_t>(n);
  }
  return {};
}

FileStatus Finish(int fd, const FileMetadata& from, const std::filesystem::path& path) {
  if (FileStatus given = GiveMetadata(fd, from, path); !given.ok()) return given;
  if (fsync(fd) != 0) return SystemError("cannot sync", path);
  return {};
}

// Makes the new name durable; a file system that cannot sync a directory keeps the name as it
// keeps any rename, so a failure here changes nothing that the tool reports.
void SyncDirectory(const std::filesystem::path& dir) {
  const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

FileError RenameError(const std::filesystem::path& from, const std::filesystem::path& to) {
  const int error = errno;
  return {"cannot rename " + from.string() + " to " + to.string(), error};
}

std::filesystem::path DirectoryOf(const std::filesystem::path& path) {
  return path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
}

}  // namespace

FileResult<TempFile> TempFile::Write(const std::filesystem::path& beside,
                                     std::span<const uint8_t> data, const FileMetadata& from) {
  const std::filesystem::path dir = DirectoryOf(beside);
  std::string name = (dir / kTempName).string();
  if (name.size() >= PATH_MAX) {
    return FileError{"cannot create a temporary file in " + dir.string(), ENAMETOOLONG};
  }
  int fd = -1;
  int slot = -1;
  {
    const HeldTerminationSignals held;
    slot = FreeSlot();
    if (slot < 0) return FileError{"cannot create a temporary file in " + dir.string(), EMFILE};
    fd = mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) return SystemError("cannot create a temporary file in", dir);
    InstallHandlers();
    std::memcpy(g_temp_slots[slot].path, name.c_str(), name.size() + 1);
    g_temp_slots[slot].used = 1;
  }
  TempFile temp(slot, name);
  FileStatus written = WriteAll(fd, data, temp.path_);
  if (written.ok()) written = Finish(fd, from, temp.path_);
  if (close(fd) != 0 && written.ok()) written = SystemError("cannot close", temp.path_);
  if (!written.ok()) return written.error();
  return temp;
}

TempFile::TempFile(int slot, std::filesystem::path path) : slot_(slot), path_(std::move(path)) {}

TempFile::TempFile(TempFile&& other) noexcept
    : slot_(std::exchange(other.slot_, -1)), path_(std::move(other.path_)) {}

TempFile::~TempFile() {
  if (slot_ < 0) return;
  const HeldTerminationSignals held;
  unlink(path_.c_str());
  Placed();
}

void TempFile::Placed() {
  g_temp_slots[slot_].used = 0;
  slot_ = -1;
}

FileStatus TempFile::RenameOver(const std::filesystem::path& target) {
  {
    const HeldTerminationSignals held;
    if (rename(path_.c_str(), target.c_str()) != 0) return RenameError(path_, target);
    Placed();
  }
  SyncDirectory(DirectoryOf(target));
  return {};
}

FileStatus TempFile::RenameToNew(const std::filesystem::path& target) {
  {
    const HeldTerminationSignals held;
    if (renameat2(AT_FDCWD, path_.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) != 0) {
      if (errno != EINVAL) return RenameError(path_, target);
      // A file system without that rename: a second link is refused just as well when
      // `target` is taken, and then the temporary name goes.
      if (link(path_.c_str(), target.c_str()) != 0) return RenameError(path_, target);
      unlink(path_.c_str());
    }
    Placed();
  }
  SyncDirectory(DirectoryOf(target));
  return {};
}

}  // namespace tools
