// SPDX-License-Identifier: MIT
#include "pc/hostfs/clamped_stamps.h"

#include <algorithm>

namespace pc::hostfs {

namespace {

// Clamped reads sit in one list, oldest first, where a repeated read replaces its earlier entry
// and moves to the end, so a forward search meets the newest match last.
bool SameStamp(DosStamp a, DosStamp b) {
  return a.time == b.time && a.date == b.date;
}

}  // namespace

void ClampedStamps::Remember(DosStamp stamp, HostFileId file, time_t when) {
  std::erase_if(
      reads_, [&](const Read& read) { return read.file == file && SameStamp(read.stamp, stamp); });
  reads_.push_back(Read{stamp, file, when});
}

std::optional<time_t> ClampedStamps::HostTimeFor(DosStamp stamp, HostFileId file) const {
  std::optional<time_t> latest;
  for (const Read& read : reads_) {
    if (!SameStamp(read.stamp, stamp)) continue;
    if (read.file == file) return read.when;
    // The search goes on, since a later entry may belong to this very file.
    latest = read.when;
  }
  return latest;
}

void ClampedStamps::Clear() {
  reads_.clear();
}

}  // namespace pc::hostfs
