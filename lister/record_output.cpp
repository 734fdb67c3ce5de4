// SPDX-License-Identifier: MIT
#include "lister/record_output.h"

#include <unistd.h>

#include <cerrno>

namespace pakscan {

namespace {

// Records held before they are written: a few writes a second on a fast scan.
constexpr size_t kBatchBytes = 64 * 1024;

}  // namespace

RecordOutput::RecordOutput(std::FILE* out) : out_(out) {
  const int fd = fileno(out);
  at_terminal_ = fd >= 0 && isatty(fd);
}

void RecordOutput::Add(std::string_view record) {
  if (error_ != 0) return;
  held_ += record;
  if (at_terminal_ || held_.size() >= kBatchBytes) Flush();
}

void RecordOutput::Flush() {
  if (error_ != 0 || held_.empty()) return;
  errno = 0;
  if (std::fwrite(held_.data(), 1, held_.size(), out_) != held_.size() || std::fflush(out_) != 0) {
    error_ = errno != 0 ? errno : EIO;
  }
  held_.clear();
}

}  // namespace pakscan
