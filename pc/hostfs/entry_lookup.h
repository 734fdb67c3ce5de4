// SPDX-License-Identifier: MIT
// The status and DOS attribute record of many host entries at once, as a directory search
// reads them ahead of the program.
//
// Why the DOS layer looks ahead. A lister such as PAKSCAN finds every file (4Eh/4Fh), then asks
// for each one's attributes (4300h) and opens it (3Dh) to read its header. Done plainly, one
// host call after the other on the program's one thread, every entry has its name looked up
// three times, with status calls and attribute-record reads between, and the time goes into the
// host's name lookups rather than into reading the 32 bytes. Three pieces take the repeats out:
// - here, a search looks its entries up a batch ahead, and a large batch on helper threads
//   while the program takes the batch before: the name lookups run side by side on several
//   processors;
// - pc/hostfs/attribute_records.h keeps what a search learnt of an entry, so that the attribute
//   call after it reads no record again;
// - pc/dos/opened_ahead.h lets the attribute call open the file for the open right after it, so
//   that the name is looked up once for both.
// On build/tests/lister/bench_pakscan (10,000 files, at a terminal) this keeps PAKSCAN near
// twice the floor of `head -c 32` on the same files; the helper threads alone take about a
// quarter off the listing's time on a machine with several processors.
//
// How it stays correct. Nothing learnt ahead shows the program a file as it no longer is: a
// kept record is used only for the same entry (device and inode) with the same change time, and
// only when that change time had settled before the record was read; a file opened ahead goes
// only to the very next call, for the same name, within a moment, and is closed otherwise. The
// helper threads only read (status and record, into the batch's own entries), and a batch goes
// back to the search whole and in the listing's order, so the program sees what one thread
// would have seen: the same listing with helpers, with fewer, and with none when the host
// refuses to start them. No helper takes part while a host call fault is injected (its count
// follows the order of the calls). The helpers belong to the machine (LookupHelpers): they are
// waited for on a condition, hold every signal off so that signals reach the program's own thread,
// and are joined when the machine goes, whichever way the program ended.
#pragma once

#include <sys/stat.h>

#include <memory>
#include <string>
#include <vector>

#include "pc/hostfs/dos_attributes.h"

namespace pc::hostfs {

struct EntryLookup {
  std::string path;   // in: host path of the entry
  int error = 0;      // out: 0, or the host error of the status call (then no record is read)
  struct stat st {};  // out: status, following symbolic links
  RecordRead record;  // out: the attribute record
};

struct LookupBatch;
class HelperThreads;

// The threads that help a machine's searches with large batches: none until the first large
// batch, then as many as the processors allow (fewer, down to none, when the host refuses to
// start more). Ended and joined when it goes.
class LookupHelpers {
 public:
  LookupHelpers();
  ~LookupHelpers();
  LookupHelpers(const LookupHelpers&) = delete;
  LookupHelpers& operator=(const LookupHelpers&) = delete;

 private:
  friend class PendingLookups;
  // Hands the batch to the helpers, started at the first call; false when there are none.
  bool Post(const std::shared_ptr<LookupBatch>& batch);
  // Takes a finished batch back from the helpers.
  void Drop(const LookupBatch* batch);

  std::unique_ptr<HelperThreads> threads_;
};

// Entries being looked up. A small batch, or any batch while a host call fault is injected
// (pc/hostfs/fs_faults.h), is looked up at once, one entry after the other. The helpers must
// outlive every pending batch they were given.
class PendingLookups {
 public:
  PendingLookups() = default;
  PendingLookups(LookupHelpers& helpers, std::vector<EntryLookup> entries);
  // A batch that goes unfinished is still finished first: no helper works on it afterwards.
  ~PendingLookups();
  PendingLookups(PendingLookups&& other) noexcept;
  PendingLookups& operator=(PendingLookups&& other) noexcept;

  bool started() const { return batch_ != nullptr; }
  // The entries, every one looked up: takes a hand in what is left and waits for the rest.
  std::vector<EntryLookup> Finish();

 private:
  LookupHelpers* helpers_ = nullptr;
  std::shared_ptr<LookupBatch> batch_;
};

}  // namespace pc::hostfs
