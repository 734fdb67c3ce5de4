// The status and DOS attribute record of many host entries at once, as a directory search
// reads them ahead of the program. A large batch goes to helper threads and is looked up while
// the program goes on: each lookup waits on the host's name lookup, which runs side by side on
// several processors.
#pragma once

#include <sys/stat.h>

#include <memory>
#include <string>
#include <vector>

#include "pc/host/dos_attributes.h"

namespace pc {

struct EntryLookup {
  std::string path;   // in: host path of the entry
  int error = 0;      // out: 0, or the host error of the status call (then no record is read)
  struct stat st {};  // out: status, following symbolic links
  RecordRead record;  // out: the attribute record
};

struct LookupBatch;

// Entries being looked up. A small batch, or any batch while a host call fault is injected
// (pc/host/fs_faults.h), is looked up at once, one entry after the other.
class PendingLookups {
 public:
  PendingLookups() = default;
  explicit PendingLookups(std::vector<EntryLookup> entries);

  bool started() const { return batch_ != nullptr; }
  // The entries, every one looked up: takes a hand in what is left and waits for the rest.
  std::vector<EntryLookup> Finish();

 private:
  std::shared_ptr<LookupBatch> batch_;
};

}  // namespace pc
