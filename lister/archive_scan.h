// SPDX-License-Identifier: MIT
// The members of an archive met by a scan with --archives, read with libarchive straight from
// the archive's stream (ZIP, tar and its compressed forms, 7z, LHA/LZH, ISO 9660, and the other
// formats libarchive reads): each regular member whose name ends in ".EXE" is identified
// (lister/member_bytes.h), each whose name is an archive's (lister/archive_names.h) is opened in
// turn from the outer member's stream, to kMaxArchiveDepth archives deep. Nothing is extracted:
// member names are only data, whatever they hold ("..", "/", control bytes).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "formats/identity.h"
#include "lister/file_hashes.h"

namespace pakscan {

// Archives inside archives opened at most, the outermost counted.
inline constexpr int kMaxArchiveDepth = 4;

// What the walk tells of the members. `members` names the member from the outermost archive in:
// the path in the archive, then the path inside that member, and so on; empty for the archive
// file itself.
class ArchiveVisitor {
 public:
  virtual ~ArchiveVisitor() = default;
  // `hashes` are those of the member, read whole, when ScanArchive was asked for them.
  virtual void Member(const std::vector<std::string>& members, const formats::Identity& identity,
                      uint64_t size, const FileHashes& hashes) = 0;
  // A member (or the archive itself) that could not be read: damaged, encrypted, not an archive.
  virtual void MemberFailed(const std::vector<std::string>& members, std::string_view reason) = 0;
  // Whether the scan is to stop now.
  virtual bool Stopped() const = 0;
};

// Walks the archive in the open file `fd` (its descriptor stays the caller's); with `hashes`
// each program member is read to its end for its hashes (lister/file_hashes.h).
void ScanArchive(int fd, ArchiveVisitor& visitor, bool hashes);

}  // namespace pakscan
