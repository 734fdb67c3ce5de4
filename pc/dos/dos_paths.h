// SPDX-License-Identifier: MIT
// DOS names on the host. Drive C: is the host's root directory and the current drive, the
// current directory is the host's working directory; drives A: and B: are floppy drives without a
// disk. Each component of a name matches a host entry without regard to letter case: the exact
// spelling is tried first (one host call), then the directory is read; among several case
// variants the first in byte order wins. Host names are UTF-8, DOS names code page 437, with
// stand-ins for what a DOS name cannot hold (dosname/host_names.h).
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "dosname/host_names.h"

namespace pc::dos {

inline constexpr uint8_t kDriveA = 0;  // drive numbers as int 24h passes them
inline constexpr uint8_t kDriveB = 1;
inline constexpr uint8_t kDriveC = 2;
// The longest name before its closing zero. DOS's own buffer holds 127 bytes; here a name may be
// as long as the DOS name of the longest host name, so that every name a search reports can be
// opened.
inline constexpr size_t kMaxDosName = dosname::kLongestDosName;

// What stopped a DOS name from reaching a host entry.
enum class NameFault : uint8_t {
  kNone,
  kInvalidDrive,  // a drive letter the machine has no drive for
  kNoDisk,        // a floppy drive (A:, B:): no disk in it
  kBadPath,       // a directory on the way is missing or no directory, an empty component, a
                  // wildcard in a directory, ".." above the root, a name over kMaxDosName
  kBadName,       // no last component (the name ends in a separator), or a wildcard in it where
                  // a plain name is asked for
  kHostError,     // a host call failed; host_error holds its errno
};

// What the last component of a name is, and how far it is looked up.
enum class Leaf : uint8_t {
  kName,       // a plain name, matched to its entry
  kPattern,    // a search pattern: only the directory is looked up
  kUnchecked,  // a plain name not looked up: `dir` and `path` have the exact spelling of each
               // component and `exists` stays false, for a caller whose own host call tells
               // whether it is there (and who looks it up as kName when it is not)
};

struct DosPath {
  NameFault fault = NameFault::kNone;
  int host_error = 0;
  uint8_t drive = kDriveC;
  std::string dir;   // host directory that holds the entry ("/" for the root)
  std::string leaf;  // the last component as the name gives it (code page 437); a pattern for
                     // Leaf::kPattern, empty for the root
  std::string path;  // host path of the entry: the one that matched, else the name as given
  bool exists = false;
  struct stat st {};  // the entry's status when it exists

  bool ok() const { return fault == NameFault::kNone; }
};

// Maps a DOS name, read up to its first zero byte, onto the host.
DosPath ResolveDosName(std::string_view name, Leaf leaf = Leaf::kName);

// Looks a component (code page 437) up in a host directory as names are matched. 0 with the
// host name and its status, ENOENT when no entry matches, else the host error.
int FindEntry(const std::string& dir, std::string_view component, std::string& host_name,
              struct stat& st);

std::string JoinHostPath(const std::string& dir, const std::string& name);

// The host's working directory as DOS shows a current directory: without drive and leading
// backslash, backslashes between the components, code page 437. 0, or the host error.
int DosWorkingDirectory(std::string& path);

}  // namespace pc::dos
