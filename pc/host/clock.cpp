// SPDX-License-Identifier: MIT
#include "pc/host/clock.h"

#include <time.h>

#include "pc/hw/bda.h"

namespace pc {

uint32_t LocalTicks() {
  // Every service call reads the clock: the kernel's tick clock is enough for 18.2 ticks a
  // second and the cheapest to read, and the local time of day is worked out once a second.
  thread_local time_t known_second = -1;
  thread_local int64_t known_second_of_day = 0;
  timespec ts{};
  clock_gettime(CLOCK_REALTIME_COARSE, &ts);
  if (ts.tv_sec != known_second) {
    tm local{};
    localtime_r(&ts.tv_sec, &local);
    known_second = ts.tv_sec;
    known_second_of_day = (local.tm_hour * 60LL + local.tm_min) * 60 + local.tm_sec;
  }
  int64_t ms = known_second_of_day * 1000 + ts.tv_nsec / 1'000'000;
  return static_cast<uint32_t>(ms * bda::kTicksPerDay / 86'400'000);
}

bool KeyCheckPacer::Due() {
  constexpr int64_t kIntervalUs = 1000;
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);  // in steps of the kernel's tick, a few ms at most
  int64_t now = ts.tv_sec * 1'000'000LL + ts.tv_nsec / 1000;
  if (now - last_us_ < kIntervalUs) return false;
  last_us_ = now;
  return true;
}

}  // namespace pc
