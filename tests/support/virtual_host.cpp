// SPDX-License-Identifier: MIT
#include "tests/support/virtual_host.h"

#include "pc/hw/bda.h"

namespace pc::test {

namespace {
// Simulates the tick clock and the scripted keyboard without real waiting. NextKey and Sleep hand
// their milliseconds to Advance, which moves the tick count on and wraps it at the end of a day.
constexpr int64_t kMsPerDay = 86'400'000;
}

uint32_t VirtualHost::Ticks() {
  uint32_t now = ticks;
  ticks = (ticks + ticks_per_read) % bda::kTicksPerDay;
  return now;
}

std::optional<KeyStroke> VirtualHost::NextKey(int wait_ms) {
  if (!keys.empty()) {
    KeyStroke key = keys.front();
    keys.pop_front();
    idle_ms_ = 0;
    return key;
  }
  if (wait_ms > 0) {
    Advance(wait_ms);
    idle_ms_ += wait_ms;
    // A delivered key resets the count, so only an unbroken stretch of waiting beyond the limit
    // throws.
    if (idle_ms_ > idle_limit_ms) throw KeyStarved();
  }
  return std::nullopt;
}

void VirtualHost::Sleep(int ms) {
  Advance(ms);
}

void VirtualHost::Advance(int ms) {
  pending_ms_ += ms;
  int64_t whole = pending_ms_ * bda::kTicksPerDay / kMsPerDay;
  // Keeps what the whole ticks did not use up: Advance(100) with nothing pending gives 1 tick,
  // worth 54 ms, and leaves 46.
  pending_ms_ -= whole * kMsPerDay / bda::kTicksPerDay;
  ticks = static_cast<uint32_t>((ticks + whole) % bda::kTicksPerDay);
}

void VirtualHost::SetTime(int hours, int minutes, int seconds) {
  int64_t ms = ((hours * 60LL + minutes) * 60 + seconds) * 1000;
  ticks = static_cast<uint32_t>(ms * bda::kTicksPerDay / kMsPerDay);
  pending_ms_ = 0;
}

bool VirtualHost::TakeOver(std::string& why) {
  if (refuse_takeover) {
    why = "the terminal is too small for the 80x25 screen";
    return false;
  }
  taken_over = true;
  return true;
}

int VirtualHost::StandardHandle(int dos_handle) {
  auto it = standard_handles.find(dos_handle);
  return it == standard_handles.end() ? -1 : it->second;
}

}  // namespace pc::test
