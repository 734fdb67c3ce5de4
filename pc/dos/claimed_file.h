// SPDX-License-Identifier: MIT
// Which file a name holds, as the host tells files apart and DOS does not: a program that made a
// file under a name of its own removes it again only while the name still holds that very file.
#pragma once

#include <cstdint>
#include <string_view>

#include "pc/dos/status.h"

namespace pc::dos {

// The device and inode, and the moment the file came into being where the host keeps it, so that
// a new file that happens to get a freed inode number is still another file.
struct FileIdentity {
  uint64_t device = 0;
  uint64_t inode = 0;
  int64_t born_s = 0;
  uint32_t born_ns = 0;

  bool operator==(const FileIdentity&) const = default;
};

// The identity of the file open under the handle, or of the entry under the name.
Status IdentifyOpenFile(uint16_t handle, FileIdentity& identity);
Status IdentifyFile(std::string_view name, FileIdentity& identity);

// Deletes the file under the name when it is still the one identified; access denied when
// another entry holds the name now.
Status DeleteIfSame(std::string_view name, const FileIdentity& identity);

}  // namespace pc::dos
