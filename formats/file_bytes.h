// SPDX-License-Identifier: MIT
// A file's bytes as identification asks for them: its size, and the bytes at a place, read when
// they are asked for. The host scan reads a host file through it; the tests hold files in memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace formats {

// What identification reads first: the MZ header and every tag and code sequence that the
// formats put at fixed offsets lie inside it, and most new-executable headers do too.
inline constexpr size_t kStartBytes = 512;

class FileBytes {
 public:
  virtual ~FileBytes() = default;

  virtual uint64_t size() const = 0;

  // The bytes of [at, at + count) that the file holds: fewer where it ends, none past its end or
  // when they could not be read. The bytes of Read(0, kStartBytes) stay valid while the object
  // lives; any others until the next Read.
  virtual std::span<const uint8_t> Read(uint64_t at, size_t count) = 0;
};

}  // namespace formats
