// SPDX-License-Identifier: MIT
// DOS date and time words (directory entries, function 5700h) and host times, in local time.
#pragma once

#include <cstdint>
#include <ctime>

namespace pc::hostfs {

// A DOS time word: hours in bits 11-15, minutes in 5-10, seconds / 2 in 0-4. A date word: year -
// 1980 in bits 9-15, month in 5-8, day in 0-4.
struct DosStamp {
  uint16_t time = 0;
  uint16_t date = 0;
};

// Local time of a host time in DOS's words; a time outside 1980 to 2107 becomes the nearest
// moment DOS can hold.
DosStamp ToDosStamp(time_t when);
// Whether DOS's words can hold the host time: a local year from 1980 to 2107.
bool DosCanHold(time_t when);
// The host time of DOS's words read as local time.
time_t FromDosStamp(DosStamp stamp);

}  // namespace pc::hostfs
