// SPDX-License-Identifier: MIT
#include "tests/support/bench_timing.h"

#include <algorithm>
#include <numeric>

namespace testsupport {

// Times repeated runs of one piece of work, one stopwatch per run, and reduces the seconds to
// best, median or mean. The reductions need at least one entry, which TimeRuns ensures.
double Stopwatch::Seconds() const {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

double Timings::Best() const {
  return *std::min_element(seconds_.begin(), seconds_.end());
}

double Timings::Median() const {
  // Works on a copy because nth_element reorders its range; with four runs, index 2 is the third
  // smallest.
  std::vector<double> sorted = seconds_;
  const auto middle = sorted.begin() + static_cast<std::ptrdiff_t>(sorted.size() / 2);
  std::nth_element(sorted.begin(), middle, sorted.end());
  return *middle;
}

double Timings::Mean() const {
  return std::accumulate(seconds_.begin(), seconds_.end(), 0.0) /
         static_cast<double>(seconds_.size());
}

std::optional<Timings> TimeRuns(int runs, const std::function<bool()>& run) {
  std::vector<double> seconds;
  for (int i = 0; i < std::max(runs, 1); ++i) {
    const Stopwatch watch;
    if (!run()) return std::nullopt;
    seconds.push_back(watch.Seconds());
  }
  return Timings(std::move(seconds));
}

}  // namespace testsupport
