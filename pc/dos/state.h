// SPDX-License-Identifier: MIT
// What DOS keeps for the running program: its handle table, the disk transfer area, the
// directory searches under way, console input typed but not yet read, and the host times behind
// the dates it read clamped.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "pc/dos/find.h"
#include "pc/hostfs/attribute_records.h"
#include "pc/hostfs/clamped_stamps.h"
#include "pc/hostfs/dos_time.h"
#include "pc/hostfs/entry_lookup.h"
#include "pc/hostfs/host_files.h"

namespace pc::dos {

inline constexpr size_t kMaxHandles = 20;  // the handle table in a program's PSP

enum class HandleKind : uint8_t {
  kFree,
  kStandard,  // 0-2: the console, or the host descriptor the host gives for it
  kReserved,  // 3, 4: the auxiliary and printer devices, which this PC does not have
  kFile,      // a host file opened by the program
};

struct Handle {
  HandleKind kind = HandleKind::kFree;
  int fd = -1;           // kFile: the host descriptor, owned
  uint8_t access = 0;    // kFile: the access code of function 3Dh
  int64_t position = 0;  // kFile: DOS's file pointer, which may stand before the start
  bool written = false;  // kFile: written since it was opened
  std::optional<hostfs::DosStamp> stamp;  // date and time set by 5701h, written when it is closed
};

// A directory search that find-next continues; the find record names it by its serial.
struct Search {
  std::string dir;      // host directory searched
  std::string pattern;  // code page 437
  uint8_t attributes = 0;
  bool root = false;       // the root directory has no "." and ".." entries
  bool single = false;     // a name without wildcards: one lookup, no directory reading
  int stage = 0;           // 0: ".", 1: "..", 2: the host entries, 3: done
  uint32_t delivered = 0;  // entries reported so far
  std::unique_ptr<hostfs::Directory> listing;
  // Entries read from the listing that match the pattern, looked up ahead as a network drive
  // hands them out: `ahead`, of which `taken` have been handed on, and the batch after it, being
  // looked up meanwhile.
  std::vector<hostfs::EntryLookup> ahead;
  size_t taken = 0;
  hostfs::PendingLookups following;
  bool listing_done = false;  // every name read from the listing
  int listing_error = 0;      // the host error that ended the listing early
};

// A file the attribute call opened for the open that may follow (pc/dos/opened_ahead.h).
struct OpenedAhead {
  std::string name;  // the DOS name as the attribute call gave it
  int fd = -1;       // host descriptor, owned; -1: none
  int64_t opened_ns = 0;
};

struct DosState {
  DosState();
  ~DosState();
  DosState(const DosState&) = delete;
  DosState& operator=(const DosState&) = delete;

  // A program's start: the standard handles open, nothing else, no search, no transfer area.
  // Descriptors still open must have been closed before.
  void Reset();

  std::array<Handle, kMaxHandles> handles;
  FindData* dta = nullptr;  // none set: the transfer area of DOS's own below
  FindData own_dta{};
  // Declared before the searches, whose pending look-ups it serves, so that it outlives them.
  hostfs::LookupHelpers lookup_helpers;
  std::map<uint32_t, Search> searches;
  uint32_t next_search = 1;
  std::string console_line;  // a typed line that reads have not taken yet
  // The host's working directory, read at the program's first relative name: DOS here has no
  // change of directory, so it stays the same for the whole run.
  std::string working_directory;
  // What searches and attribute calls learnt of host entries in the run.
  hostfs::AttributeRecords attribute_records;
  OpenedAhead opened_ahead;
  // The host times behind the stamps that 5700h read clamped in the run.
  hostfs::ClampedStamps clamped_stamps;
};

}  // namespace pc::dos
