// SPDX-License-Identifier: MIT
// What this run has learnt of host entries by their paths: which entry a path led to, whether
// it was a regular file, and its DOS attribute record, so that a program that lists a directory
// and then looks at each name reads each record from the host once.
//
// The record is part of the entry's status: writing it gives the entry a new change time. A
// record is used again only when the entry's change time lay well before the moment the record
// was read, further back than the step of the host's time stamps (a clock tick, or a whole
// second on file systems without finer stamps). Any change after the read then stamps a later
// change time, so an entry that still shows the change time it had keeps the record as read.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <ctime>
#include <optional>
#include <string_view>
#include <vector>

namespace pc::hostfs {

struct RecordRead;

class AttributeRecords {
 public:
  struct Known {
    dev_t dev;
    ino_t ino;
    timespec changed;
    bool regular;  // a regular file when it was looked at
    bool settled;  // `record` may be used again for the same entry and change time
    std::optional<uint8_t> record;
  };

  // What is known of the entry at `path`, or null.
  const Known* Find(std::string_view path) const;
  // The record kept in `known` when it is still the record of the entry with status `st`.
  static const std::optional<uint8_t>* RecordOf(const Known* known, const struct stat& st);
  // Keeps what a read of the record of the entry at `path`, with status `st`, found.
  void Keep(std::string_view path, const struct stat& st, const RecordRead& read);
  void Clear();

 private:
  // An open-addressing table by a hash of the path: a directory of many entries is looked up
  // name by name in no order, and one slot a lookup keeps that to one memory fetch.
  struct Slot {
    uint64_t key = 0;  // 0: free
    Known known{};
  };
  // The slot that holds `key`, or the free one where it would go.
  size_t Place(uint64_t key) const;
  void Grow();

  std::vector<Slot> slots_;
  size_t used_ = 0;
};

}  // namespace pc::hostfs
