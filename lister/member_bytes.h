// SPDX-License-Identifier: MIT
// A member of an archive as identification reads it (formats/file_bytes.h), straight from the
// archive's stream: its first kPrefixBytes held, then a window at a time further in, each read
// after the last, the bytes between read and dropped. Nothing is written anywhere, and the memory
// is that of the prefix whatever the member's size. A place further in before the last window
// read gives no bytes (identification reads further in at most twice, in rising order).
#pragma once

#include <archive.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "formats/file_bytes.h"
#include "lister/file_hashes.h"

namespace pakscan {

class MemberBytes final : public formats::FileBytes {
 public:
  static constexpr size_t kPrefixBytes = 64 * 1024;
  static constexpr size_t kWindowBytes = 64;
  static constexpr size_t kDropBytes = 16 * 1024;  // bytes dropped at once when skipping forward

  // The member at hand of `archive`, of `size` bytes, or of a size its header does not give
  // (`size_known` false), which is then read to its end to learn it. Every byte read goes to
  // `hashes` too, unless it is null.
  MemberBytes(struct archive* archive, uint64_t size, bool size_known, HashStream* hashes);

  // Reads the rest of the member, for the hashes.
  void ReadToEnd();

  uint64_t size() const override { return size_; }
  std::span<const uint8_t> Read(uint64_t at, size_t count) override;

  // The reason the member's data could not be read (an encrypted or damaged member), or empty;
  // and whether the archive can be read on after it.
  const std::string& failure() const { return failure_; }
  bool archive_lost() const { return archive_lost_; }

 private:
  // Reads up to `count` bytes into `into`, or drops them when `into` is null; the bytes read.
  size_t Take(uint8_t* into, size_t count);

  struct archive* archive_;
  HashStream* hashes_;
  uint64_t size_;
  uint64_t position_ = 0;  // the bytes of the member read so far
  std::vector<uint8_t> prefix_;
  std::array<uint8_t, kWindowBytes> window_{};
  std::array<uint8_t, kDropBytes> dropped_{};
  uint64_t window_at_ = 0;
  size_t window_size_ = 0;
  std::string failure_;
  bool archive_lost_ = false;
};

}  // namespace pakscan
