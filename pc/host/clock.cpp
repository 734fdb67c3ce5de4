#include "pc/host/clock.h"

#include <time.h>

#include "pc/hw/bda.h"

namespace pc {

uint32_t LocalTicks() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  tm local{};
  localtime_r(&ts.tv_sec, &local);
  int64_t ms = ((local.tm_hour * 60LL + local.tm_min) * 60 + local.tm_sec) * 1000 + ts.tv_nsec / 1'000'000;
  return static_cast<uint32_t>(ms * bda::kTicksPerDay / 86'400'000);
}

}  // namespace pc
