// The status and DOS attribute record of many host entries at once, as a directory search
// reads them ahead of the program.
//
// Why the DOS layer looks ahead at all. A lister finds each file (4Eh/4Fh), asks for its
// attributes (4300h) and opens it (3Dh) to read 32 bytes; done one host call after the other,
// every entry costs a status call, an attribute-record read and a name lookup for each of the
// three services, and on a directory of 10,000 files (build/tests/lister/bench_pakscan) that
// puts PAKSCAN at several times the floor of `head -c 32` on the same files. Three pieces take
// the repeated lookups out of the program's way:
// - here, the entries of a search are looked up a batch ahead, and a large batch on helper
//   threads while the program goes on with the one before: the host's name lookups run side by
//   side on several processors;
// - pc/host/attribute_records.h keeps what a search learnt of an entry, so that the attribute
//   call that follows needs no second record read;
// - pc/dos/opened_ahead.h lets the attribute call open the file for the open that follows it.
// Together they keep the 10,000-file listing within twice the `head -c 32` floor.
//
// How it stays correct. Nothing looked up ahead is shown to the program as a file no longer is:
// a kept record is used only for the same entry (device, inode) with the same change time, and
// only when that change time had settled before the record was read; a file opened ahead is
// used only by the very next call, for the same name, within a moment. The helper threads only
// read (status and record into the batch's own entries) and hand every batch back whole, in the
// listing's order, so the program sees what one thread would have seen: the same listing with
// or without helpers, and with none at all when the host refuses to start them. They belong to
// the machine (LookupHelpers), hold every signal off so that signals reach the program's own
// thread, and are joined when the machine goes, whichever way the program ended.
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
// (pc/host/fs_faults.h), is looked up at once, one entry after the other. The helpers must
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

}  // namespace pc
