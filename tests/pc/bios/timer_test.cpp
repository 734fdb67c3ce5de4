// SPDX-License-Identifier: MIT
// The time of day as the BIOS tick count, over the virtual clock and the host's.
#include "pc/bios/timer.h"

#include <gtest/gtest.h>

#include <ctime>

#include "pc/host/clock.h"
#include "pc/hw/bda.h"
#include "tests/support/test_pc.h"

namespace pc::bios {
namespace {

TEST(Timer, MidnightRollsTheCountOverAndTheFlagIsReadOnce) {
  test::TestPc pc;
  pc.host.SetTime(23, 59, 59);
  TickCount before = ReadTickCount();
  EXPECT_GE(before.ticks, bda::kTicksPerDay - 19);
  EXPECT_FALSE(before.midnight);

  pc.host.Advance(2'000);
  TickCount after = ReadTickCount();
  EXPECT_LT(after.ticks, 19u);
  EXPECT_TRUE(after.midnight);
  EXPECT_EQ(pc.machine.memory().Read8(bda::kSegment, bda::kMidnight), 0) << "the read clears it";
  EXPECT_FALSE(ReadTickCount().midnight);
}

TEST(Timer, ClockSetBackWithinTheDayIsNoMidnight) {
  test::TestPc pc;
  pc.host.SetTime(3, 0, 0);
  ReadTickCount();
  pc.host.SetTime(2, 0, 0);  // the host's clock went back an hour
  TickCount t = ReadTickCount();
  EXPECT_FALSE(t.midnight);
  EXPECT_NEAR(t.ticks, 2 * 65'543, 3);
}

TEST(Timer, TheCountFollowsTheHostsLocalTimeFromMidnight) {
  time_t now = std::time(nullptr);
  tm local{};
  localtime_r(&now, &local);
  double seconds = (local.tm_hour * 60.0 + local.tm_min) * 60.0 + local.tm_sec;
  double expected = seconds * bda::kTicksPerDay / 86'400.0;
  uint32_t ticks = LocalTicks();
  EXPECT_LT(ticks, bda::kTicksPerDay);
  // Within two seconds, unless midnight passed between the two readings.
  if (ticks > 40) {
    EXPECT_NEAR(static_cast<double>(ticks), expected, 40.0);
  }
}

TEST(Timer, DelayWaitsByTheHostsClock) {
  test::TestPc pc;
  pc.host.ticks_per_read = 0;
  pc.host.SetTime(12, 0, 0);
  uint32_t start = ReadTickCount().ticks;
  Delay(1'000);
  EXPECT_NEAR(ReadTickCount().ticks - start, 18, 1);
}

}  // namespace
}  // namespace pc::bios
