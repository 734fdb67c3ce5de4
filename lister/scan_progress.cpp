// SPDX-License-Identifier: MIT
#include "lister/scan_progress.h"

namespace pakscan {

// start_ must stay declared before next_draw_, which is computed from it.
ScanProgress::ScanProgress(std::FILE* stream, bool shown, Clock::duration delay)
    : stream_(stream), shown_(shown), start_(Clock::now()), next_draw_(start_ + delay) {}

void ScanProgress::Count() {
  ++files_;
  if (!shown_) return;
  const Clock::time_point now = Clock::now();
  if (now < next_draw_) return;
  next_draw_ = now + kRedrawInterval;
  // With the default delay at least a second has passed here, so the rate never divides by zero.
  const double seconds = std::chrono::duration<double>(now - start_).count();
  const auto rate = static_cast<uint64_t>(static_cast<double>(files_) / seconds);
  line_ = "\rpakscan: " + std::to_string(files_) + " files, " + std::to_string(rate) + " files/s";
  // Blanks over what is left of a longer line before.
  const size_t width = line_.size() - 1;
  if (width < drawn_) line_.append(drawn_ - width, ' ');
  // The blanks are not counted: after a 40-column line, one of 38 gets two blanks and drawn_
  // becomes 38.
  drawn_ = width;
  std::fwrite(line_.data(), 1, line_.size(), stream_);
  std::fflush(stream_);
}

void ScanProgress::Clear() {
  // Makes the call free of output when no line is showing.
  if (drawn_ == 0) return;
  line_ = '\r' + std::string(drawn_, ' ') + '\r';
  drawn_ = 0;
  std::fwrite(line_.data(), 1, line_.size(), stream_);
  std::fflush(stream_);
}

}  // namespace pakscan
