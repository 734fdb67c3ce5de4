// SPDX-License-Identifier: MIT
#include "lister/directory_listing.h"

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <new>
#include <string_view>

namespace pakscan {

namespace {

// Room for the records of one read of a directory: as much as readdir asks for at a time.
constexpr size_t kReadBytes = 32 * 1024;

// Appends the entries of the directory's records; gives 0 or the errno of a failed read. The
// records are read straight from the descriptor, which needs no stream of its own.
int AppendEntries(int fd, std::vector<DirectoryEntry>& entries) {
  alignas(dirent64) std::array<char, kReadBytes> records;
  for (;;) {
    const ssize_t got = getdents64(fd, records.data(), records.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return errno;
    if (got == 0) return 0;
    for (size_t at = 0; at < static_cast<size_t>(got);) {
      dirent64 record;
      std::memcpy(&record, records.data() + at, offsetof(dirent64, d_name));
      const std::string_view name = records.data() + at + offsetof(dirent64, d_name);
      at += record.d_reclen;
      if (name == "." || name == "..") continue;
      entries.push_back({std::string(name), record.d_type});
    }
  }
}

}  // namespace

int ReadEntries(int fd, std::vector<DirectoryEntry>& entries) {
  int error = 0;
  try {
    error = AppendEntries(fd, entries);
    std::sort(entries.begin(), entries.end(),
              [](const DirectoryEntry& a, const DirectoryEntry& b) { return a.name < b.name; });
  } catch (const std::bad_alloc&) {
    std::vector<DirectoryEntry>().swap(entries);
    error = ENOMEM;
  }
  return error;
}

}  // namespace pakscan
