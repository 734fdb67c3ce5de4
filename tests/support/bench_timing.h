// SPDX-License-Identifier: MIT
// Timing for the benchmarks: spans on the steady clock, and the seconds of repeated runs of one
// piece of work with their best, median and mean.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace testsupport {

// The span from its making on the steady clock.
class Stopwatch {
 public:
  Stopwatch() : start_(std::chrono::steady_clock::now()) {}
  double Seconds() const;

 private:
  std::chrono::steady_clock::time_point start_;
};

// The seconds of the runs of one piece of work, in the order they ran; at least one.
class Timings {
 public:
  explicit Timings(std::vector<double> seconds) : seconds_(std::move(seconds)) {}
  double Best() const;
  // The middle run's seconds; of an even number of runs, the later of the two middle ones.
  double Median() const;
  double Mean() const;
  size_t count() const { return seconds_.size(); }

 private:
  std::vector<double> seconds_;
};

// Times `runs` calls of `run` (at least one), each on its own; nullopt as soon as a call returns
// false, that is, fails.
std::optional<Timings> TimeRuns(int runs, const std::function<bool()>& run);

}  // namespace testsupport
