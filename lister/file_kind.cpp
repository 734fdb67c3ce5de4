// SPDX-License-Identifier: MIT
#include "lister/file_kind.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>

#include "formats/file_bytes.h"
#include "formats/identify.h"

namespace pakscan {

namespace {

// Bytes read at once beyond the start: enough for every test's look further in (LZEXE's data
// block and entry code, EXEPACK's variables block, a new-executable signature).
constexpr size_t kWindowBytes = 64;

// pread until `buffer` is full or the file ends; the bytes read, or -1 with errno set.
ssize_t ReadAt(int fd, std::span<uint8_t> buffer, uint64_t at) {
  size_t done = 0;
  while (done < buffer.size()) {
    const ssize_t n =
        pread(fd, buffer.data() + done, buffer.size() - done, static_cast<off_t>(at + done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  return static_cast<ssize_t>(done);
}

// The file's start, held from the first read on, and the last window read further in. A failed
// read gives no bytes and keeps its errno.
class DescriptorBytes final : public formats::FileBytes {
 public:
  DescriptorBytes(int fd, uint64_t size) : fd_(fd), size_(size) {}

  uint64_t size() const override { return size_; }
  std::span<const uint8_t> Read(uint64_t at, size_t count) override;
  int error() const { return error_; }

 private:
  // The part of [at, at + count) inside the bytes held from `held_at`.
  static std::span<const uint8_t> Part(std::span<const uint8_t> held, uint64_t held_at, uint64_t at,
                                       size_t count);
  bool Fill(std::span<uint8_t> buffer, uint64_t at, size_t& filled);

  int fd_;
  uint64_t size_;
  int error_ = 0;
  std::array<uint8_t, formats::kStartBytes> start_{};
  size_t start_size_ = 0;
  bool start_read_ = false;
  std::array<uint8_t, kWindowBytes> window_{};
  uint64_t window_at_ = 0;
  size_t window_size_ = 0;
};

std::span<const uint8_t> DescriptorBytes::Part(std::span<const uint8_t> held, uint64_t held_at,
                                               uint64_t at, size_t count) {
  const uint64_t from = at - held_at;
  return held.subspan(from, std::min<uint64_t>(count, held.size() - from));
}

bool DescriptorBytes::Fill(std::span<uint8_t> buffer, uint64_t at, size_t& filled) {
  const ssize_t got = ReadAt(fd_, buffer, at);
  if (got < 0) {
    error_ = errno;
    filled = 0;
    return false;
  }
  filled = static_cast<size_t>(got);
  return true;
}

std::span<const uint8_t> DescriptorBytes::Read(uint64_t at, size_t count) {
  if (!start_read_) {
    start_read_ = true;
    // No more than the file holds, so that one read fills it.
    Fill(std::span(start_).first(std::min<uint64_t>(start_.size(), size_)), 0, start_size_);
  }
  // A file that ends inside the start has all its bytes there.
  if (start_size_ < start_.size() || at + count <= start_size_) {
    if (at >= start_size_) return {};
    return Part(std::span<const uint8_t>(start_.data(), start_size_), 0, at, count);
  }
  if (count > window_.size() || at >= size_) return {};
  // Held: inside the window, or inside what it would hold had the file not ended there.
  const uint64_t window_end = window_at_ + window_size_;
  const bool held = window_size_ != 0 && at >= window_at_ && at < window_end &&
                    (at + count <= window_end || window_size_ < window_.size());
  if (!held) {
    window_at_ = at;
    if (!Fill(std::span(window_).first(std::min<uint64_t>(window_.size(), size_ - at)), at,
              window_size_)) {
      return {};
    }
  }
  return Part(std::span<const uint8_t>(window_.data(), window_size_), window_at_, at, count);
}

}  // namespace

int ClassifyFile(int fd, uint64_t size, formats::Identity& identity) {
  DescriptorBytes bytes(fd, size);
  identity = formats::Identify(bytes);
  return bytes.error();
}

}  // namespace pakscan
