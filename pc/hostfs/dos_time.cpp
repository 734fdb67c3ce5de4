// SPDX-License-Identifier: MIT
#include "pc/hostfs/dos_time.h"

namespace pc::hostfs {

namespace {
// Host times are split into local calendar fields and packed into two 16-bit words, or unpacked
// and handed to mktime, so results follow the process's time zone.
constexpr int kDosEpochYear = 1980;
constexpr int kDosLastYear = kDosEpochYear + 127;  // seven bits of year
constexpr int kTmYearBase = 1900;

int LocalYear(time_t when) {
  struct tm t {};
  localtime_r(&when, &t);
  return t.tm_year + kTmYearBase;
}

}  // namespace

bool DosCanHold(time_t when) {
  int year = LocalYear(when);
  return year >= kDosEpochYear && year <= kDosLastYear;
}

DosStamp ToDosStamp(time_t when) {
  struct tm t {};
  localtime_r(&when, &t);
  int year = t.tm_year + kTmYearBase;
  if (year < kDosEpochYear) return {0, (1 << 5) | 1};  // 1 January 1980, 00:00:00
  if (year > kDosLastYear) {
    // 31 December 2107, 23:59:58, as 29 stands for 58 seconds.
    return {(23 << 11) | (59 << 5) | 29, static_cast<uint16_t>((127 << 9) | (12 << 5) | 31)};
  }
  DosStamp stamp;
  // Odd seconds are lost: 13:45:31 packs to 0x6DAF and reads back as 13:45:30.
  stamp.time = static_cast<uint16_t>((t.tm_hour << 11) | (t.tm_min << 5) | (t.tm_sec / 2));
  stamp.date =
      static_cast<uint16_t>(((year - kDosEpochYear) << 9) | ((t.tm_mon + 1) << 5) | t.tm_mday);
  return stamp;
}

time_t FromDosStamp(DosStamp stamp) {
  struct tm t {};
  t.tm_year = (stamp.date >> 9) + kDosEpochYear - kTmYearBase;
  t.tm_mon = ((stamp.date >> 5) & 0x0F) - 1;
  t.tm_mday = stamp.date & 0x1F;
  t.tm_hour = stamp.time >> 11;
  t.tm_min = (stamp.time >> 5) & 0x3F;
  t.tm_sec = (stamp.time & 0x1F) * 2;
  // Lets mktime work out whether summer time applied; a fixed 0 would shift summer stamps by the
  // zone's summer time offset.
  t.tm_isdst = -1;
  return mktime(&t);
}

}  // namespace pc::hostfs
