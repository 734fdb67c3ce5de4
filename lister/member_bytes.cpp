// SPDX-License-Identifier: MIT
#include "lister/member_bytes.h"

#include <algorithm>

namespace pakscan {

MemberBytes::MemberBytes(struct archive* archive, uint64_t size, bool size_known,
                         HashStream* hashes)
    : archive_(archive), hashes_(hashes), size_(size) {
  prefix_.resize(kPrefixBytes);
  // The prefix is cut to what arrived, so a 100-byte member leaves 100 bytes held.
  prefix_.resize(Take(prefix_.data(), prefix_.size()));
  if (size_known) return;
  // This uses up the stream: afterwards Read can serve the prefix alone, and any place beyond it
  // gives no bytes.
  ReadToEnd();
  size_ = position_;
}

void MemberBytes::ReadToEnd() {
  while (failure_.empty() && Take(nullptr, kDropBytes) != 0) {
  }
}

size_t MemberBytes::Take(uint8_t* into, size_t count) {
  size_t done = 0;
  while (done < count && failure_.empty()) {
    const size_t want = into == nullptr ? std::min(count - done, dropped_.size()) : count - done;
    const la_ssize_t got =
        archive_read_data(archive_, into == nullptr ? dropped_.data() : into + done, want);
    if (got < 0) {
      const char* reason = archive_error_string(archive_);
      failure_ = reason != nullptr ? reason : "the member could not be read";
      // After any other error the archive can still be read on to its next member.
      archive_lost_ = got == ARCHIVE_FATAL;
      break;
    }
    if (got == 0) break;
    const uint8_t* taken = into == nullptr ? dropped_.data() : into + done;
    // Dropped bytes are hashed as well, so skipping forward leaves no gap in the hashes.
    if (hashes_ != nullptr) hashes_->Update(std::span(taken, static_cast<size_t>(got)));
    done += static_cast<size_t>(got);
  }
  position_ += done;
  return done;
}

std::span<const uint8_t> MemberBytes::Read(uint64_t at, size_t count) {
  // A read that starts in the prefix stops at its end, even if the member goes on: 64 bytes asked
  // at 65530 give 6.
  if (at < prefix_.size()) {
    return std::span<const uint8_t>(prefix_).subspan(at, std::min(count, prefix_.size() - at));
  }
  // Held: inside the window, or inside what it would hold had the member not ended there.
  const uint64_t window_end = window_at_ + window_size_;
  const bool held = window_size_ != 0 && at >= window_at_ && at < window_end &&
                    (at + count <= window_end || window_size_ < window_.size());
  if (!held) {
    // The stream only runs forward, so a place already passed cannot be fetched again.
    if (at < position_ || count > window_.size() || at >= size_) return {};
    while (position_ < at && failure_.empty()) {
      if (Take(nullptr, std::min<uint64_t>(at - position_, kDropBytes)) == 0) break;
    }
    if (position_ != at) return {};
    window_at_ = at;
    // The whole window is filled whatever `count` is: after 2 bytes asked at 70000, a read of 4 at
    // 70010 is served from memory.
    window_size_ = Take(window_.data(), window_.size());
  }
  const uint64_t from = at - window_at_;
  return std::span<const uint8_t>(window_.data() + from,
                                  std::min<uint64_t>(count, window_size_ - from));
}

}  // namespace pakscan
