// SPDX-License-Identifier: MIT
// The progress of a host scan on a terminal: once the scan has run for longer than `delay`, one
// line on standard error, "pakscan: N files, R files/s", rewritten in place with CR as files are
// counted (at most every kRedrawInterval), and erased by Clear: before anything else is written
// to the terminal (a record, a notice) and at the end, so that it is never among them.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

namespace pakscan {

class ScanProgress {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr Clock::duration kDelay = std::chrono::seconds(1);
  static constexpr Clock::duration kRedrawInterval = std::chrono::milliseconds(200);

  // Shows nothing unless `shown`: standard error is a terminal.
  ScanProgress(std::FILE* stream, bool shown, Clock::duration delay = kDelay);

  // One more file (or error) of the scan.
  void Count();
  // Erases the line, if it is on the terminal.
  void Clear();

 private:
  std::FILE* stream_;
  bool shown_;
  Clock::time_point start_;
  Clock::time_point next_draw_;
  uint64_t files_ = 0;
  size_t drawn_ = 0;  // the width of the line on the terminal, 0 when there is none
  std::string line_;
};

}  // namespace pakscan
