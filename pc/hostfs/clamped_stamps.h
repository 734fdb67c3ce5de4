// SPDX-License-Identifier: MIT
// Host times that DOS's date and time words cannot hold (before 1980, after 2107), remembered as
// a program read them clamped, so that a program giving a file back the very stamp it read gives
// it back the host time behind that stamp rather than the clamped moment.
#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <vector>

#include "pc/hostfs/dos_time.h"

namespace pc::hostfs {

// A host file as the host tells files apart.
struct HostFileId {
  uint64_t device = 0;
  uint64_t inode = 0;

  bool operator==(const HostFileId&) const = default;
};

class ClampedStamps {
 public:
  // The stamp was read from the file, whose host time `when` it could not hold.
  void Remember(DosStamp stamp, HostFileId file, time_t when);
  // The host time to give a file on which that stamp is set: the file's own remembered time for
  // the stamp, else the one remembered last for it (the file may be a copy of the one read);
  // none when no read gave that stamp clamped.
  std::optional<time_t> HostTimeFor(DosStamp stamp, HostFileId file) const;
  void Clear();

 private:
  struct Read {
    DosStamp stamp;
    HostFileId file;
    time_t when;
  };
  std::vector<Read> reads_;  // in the order read, one per file and stamp
};

}  // namespace pc::hostfs
