// SPDX-License-Identifier: MIT
// What a file found on the host is (formats/identify.h), read through its descriptor: its first
// bytes in one read, and in a second one the place further in that a format's test asks for.
#pragma once

#include <cstdint>

#include "formats/identity.h"

namespace pakscan {

// Whether LZEXE compressed the file: what the filter /C keeps and /U drops.
inline bool IsLzexeCompressed(const formats::Identity& identity) {
  return identity.kind == formats::Kind::kLzexe;
}

// Identifies an open regular file of `size` bytes. Gives 0, or the errno of a failed read.
int ClassifyFile(int fd, uint64_t size, formats::Identity& identity);

}  // namespace pakscan
