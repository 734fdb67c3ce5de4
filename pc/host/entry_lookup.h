// The status and DOS attribute record of many host entries at once, as a directory search
// reads them a batch ahead. A large batch is spread over worker threads: each lookup waits on
// the host's name lookup, which runs side by side on several processors.
#pragma once

#include <sys/stat.h>

#include <span>
#include <string>

#include "pc/host/dos_attributes.h"

namespace pc {

struct EntryLookup {
  std::string path;   // in: host path of the entry
  int error = 0;      // out: 0, or the host error of the status call (then no record is read)
  struct stat st {};  // out: status, following symbolic links
  RecordRead record;  // out: the attribute record
};

// Fills in each entry. The worker threads have ended when it returns. While a host call fault
// is injected (pc/host/fs_faults.h) the entries are looked up one after the other, in order.
void LookUpEntries(std::span<EntryLookup> entries);

}  // namespace pc
