// SPDX-License-Identifier: MIT
#include "pc/dos/find.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <string>

#include "dosname/host_names.h"
#include "pc/dos/directory.h"
#include "pc/dos/dos_paths.h"
#include "pc/dos/pattern.h"
#include "pc/dos/service.h"
#include "pc/dos/state.h"
#include "pc/hostfs/dos_attributes.h"
#include "pc/hostfs/dos_time.h"
#include "pc/hostfs/host_files.h"
#include "pc/machine.h"

namespace pc::dos {

namespace {

#pragma pack(push, 1)
// DOS's own part of the find record (FindRecord::search) as this system fills it.
struct SearchRecord {
  uint8_t drive;       // 00h: drive searched, 1 = A:
  char pattern[11];    // 01h: the pattern's name and extension, blank-padded as DOS keeps them
  uint8_t attributes;  // 0Ch: search attributes
  uint32_t serial;     // 0Dh: which of the machine's searches continues
  uint32_t delivered;  // 11h: entries reported so far, this one included
};
#pragma pack(pop)
static_assert(sizeof(SearchRecord) == sizeof(FindRecord::search));

constexpr size_t kMaxSearches = 32;       // searches kept for find-next; the oldest goes first
constexpr uint32_t kReplay = UINT32_MAX;  // Search::delivered of a search that no record matches
constexpr uint8_t kSelectable = kAttrHidden | kAttrSystem | kAttrDirectory;
constexpr size_t kShortName = sizeof(FindRecord::name) - 1;
constexpr size_t kBatch = 1024;  // entries looked up ahead of the program at a time

enum Stage : int { kDot = 0, kDotDot = 1, kEntries = 2, kDone = 3 };

DosState& State() {
  return Machine::Current().dos();
}
FindData& Dta() {
  DosState& s = State();
  return s.dta != nullptr ? *s.dta : s.own_dta;
}

bool HasWildcard(std::string_view s) {
  return s.find_first_of("*?") != std::string_view::npos;
}

// Normal entries always match; hidden, system and directory entries only when the search asks
// for each of their bits.
bool Selected(uint8_t entry, uint8_t search) {
  return (entry & kSelectable & ~search) == 0;
}

void FillPattern(char (&out)[11], std::string_view pattern) {
  std::memset(out, ' ', sizeof out);
  size_t dot = pattern.rfind('.');
  std::string_view base = pattern.substr(0, dot);
  std::string_view extension = dot == std::string_view::npos ? "" : pattern.substr(dot + 1);
  std::memcpy(out, base.data(), std::min<size_t>(base.size(), 8));
  std::memcpy(out + 8, extension.data(), std::min<size_t>(extension.size(), 3));
}

void Report(FindData& dta, uint32_t serial, const Search& s, std::string_view name,
            const struct stat& st, uint8_t attributes) {
  SearchRecord record{};
  record.drive = kDriveC + 1;
  FillPattern(record.pattern, s.pattern);
  record.attributes = s.attributes;
  record.serial = serial;
  record.delivered = s.delivered;
  std::memcpy(dta.record.search, &record, sizeof record);

  hostfs::DosStamp stamp = hostfs::ToDosStamp(st.st_mtime);
  dta.record.attribute = attributes;
  dta.record.time = stamp.time;
  dta.record.date = stamp.date;
  dta.record.size =
      S_ISREG(st.st_mode) ? static_cast<uint32_t>(std::min<off_t>(st.st_size, UINT32_MAX)) : 0;
  std::memset(dta.record.name, 0, sizeof dta.record.name);
  std::memcpy(dta.record.name, name.data(), std::min(name.size(), kShortName));
  std::memset(dta.long_name, 0, sizeof dta.long_name);
  std::memcpy(dta.long_name, name.data(), std::min(name.size(), kLongNameBytes - 1));
}

// The next names of the listing that match the pattern, at most a batch of them, in `names`
// (whose room is used again: a batch of fresh memory costs more than looking it up).
std::vector<hostfs::EntryLookup> ReadNames(Search& s, std::vector<hostfs::EntryLookup> names) {
  names.clear();
  names.reserve(kBatch);
  if (!s.listing) s.listing = std::make_unique<hostfs::Directory>(s.dir);
  while (!s.listing_done && names.size() < kBatch) {
    std::optional<std::string> next = s.listing->Next();
    if (!next) {
      s.listing_done = true;
      s.listing_error = s.listing->error();
      break;
    }
    if (!MatchesDosPattern(s.pattern, dosname::DosName(*next))) continue;
    names.emplace_back().path = JoinHostPath(s.dir, *next);
  }
  return names;
}

// Makes the next batch of looked-up entries the one handed out, and starts on the one after it.
void ReadAhead(Search& s) {
  std::vector<hostfs::EntryLookup> spent = std::move(s.ahead);
  hostfs::LookupHelpers& helpers = State().lookup_helpers;
  s.ahead = s.following.started() ? s.following.Finish()
                                  : hostfs::PendingLookups(helpers, ReadNames(s, {})).Finish();
  s.taken = 0;
  if (!s.listing_done)
    s.following = hostfs::PendingLookups(helpers, ReadNames(s, std::move(spent)));
}

void ForgetAhead(Search& s) {
  s.listing.reset();
  s.ahead.clear();
  s.taken = 0;
  s.following = hostfs::PendingLookups();
  s.listing_done = false;
  s.listing_error = 0;
}

// The next entry of the search that matches, into the transfer area.
// A search for one plain name: its entry, matched as names are, once.
Attempt AdvanceSingle(uint32_t serial, Search& s, FindData& dta) {
  if (s.stage == kDone) return Status::Failure(Error::kNoMoreFiles);
  std::string host_name;
  struct stat st {};
  int error = FindEntry(s.dir, s.pattern, host_name, st);
  if (error == ENOENT || error == ENOTDIR) return Status::Failure(Error::kNoMoreFiles);
  if (error != 0) return HostFailure(error, Transfer::kRead);
  s.stage = kDone;
  uint8_t attributes =
      hostfs::DosAttributes(JoinHostPath(s.dir, host_name), st, State().attribute_records);
  if (!Selected(attributes, s.attributes)) return Status::Failure(Error::kNoMoreFiles);
  ++s.delivered;
  Report(dta, serial, s, dosname::DosName(host_name), st, attributes);
  return Status::Success();
}

// "." or "..", reported when the pattern and the attributes select it; nothing when they do not.
std::optional<Attempt> DotEntry(uint32_t serial, Search& s, FindData& dta, const std::string& name,
                                const std::string& path) {
  std::string cp437 = dosname::DosName(name);
  if (!MatchesDosPattern(s.pattern, cp437)) return std::nullopt;
  struct stat st {};
  if (hostfs::Stat(path, st) != 0) {
    if (errno == ENOENT) return std::nullopt;  // gone since the directory was read
    return HostFailure(errno, Transfer::kRead);
  }
  uint8_t attributes = hostfs::DosAttributes(path, st, State().attribute_records);
  if (!Selected(attributes, s.attributes)) return std::nullopt;
  ++s.delivered;
  Report(dta, serial, s, cp437, st, attributes);
  return Status::Success();
}

// The next entry of the listing read ahead, reported when the attributes select it; nothing when
// they do not, or when the listing has ended (the search is then done).
std::optional<Attempt> ListedEntry(uint32_t serial, Search& s, FindData& dta) {
  if (s.taken == s.ahead.size()) ReadAhead(s);
  if (s.taken == s.ahead.size()) {
    if (s.listing_error != 0) return HostFailure(s.listing_error, Transfer::kRead);
    s.stage = kDone;
    return std::nullopt;
  }
  hostfs::EntryLookup& e = s.ahead[s.taken++];
  if (e.error == ENOENT) return std::nullopt;  // gone since the directory was read, or dangling
  if (e.error != 0) return HostFailure(e.error, Transfer::kRead);
  State().attribute_records.Keep(e.path, e.st, e.record);
  uint8_t attributes = hostfs::DosAttributesOf(e.st, e.record.record);
  if (!Selected(attributes, s.attributes)) return std::nullopt;
  ++s.delivered;
  size_t name_at = s.dir.back() == '/' ? s.dir.size() : s.dir.size() + 1;
  Report(dta, serial, s, dosname::DosName(e.path.substr(name_at)), e.st, attributes);
  return Status::Success();
}

Attempt Advance(uint32_t serial, Search& s, FindData& dta) {
  if (s.single) return AdvanceSingle(serial, s, dta);
  for (;;) {
    std::optional<Attempt> found;
    switch (s.stage) {
      case kDot:
        s.stage = kDotDot;
        if (!s.root) found = DotEntry(serial, s, dta, ".", s.dir);
        break;
      case kDotDot:
        s.stage = kEntries;
        if (!s.root) found = DotEntry(serial, s, dta, "..", JoinHostPath(s.dir, ".."));
        break;
      case kEntries:
        found = ListedEntry(serial, s, dta);
        break;
      default:
        return Status::Failure(Error::kNoMoreFiles);
    }
    if (found) return *found;
  }
}

// Starts a search over from the first entry and skips the entries a record has reported, so that
// a record saved from an earlier point goes on from there.
Attempt Rewind(uint32_t serial, Search& s, uint32_t delivered) {
  s.stage = kDot;
  s.delivered = 0;
  ForgetAhead(s);
  FindData scratch{};
  while (s.delivered < delivered) {
    Attempt a = Advance(serial, s, scratch);
    if (a.critical || !a.status.ok()) return a;
  }
  return Status::Success();
}

}  // namespace

void SetDta(FindData* dta) {
  BeginCall();
  State().dta = dta;
}

Status FindFirst(std::string_view spec, uint16_t attributes) {
  BeginCall();
  DosState& state = State();
  return WithCriticalErrors([&]() -> Attempt {
    DosPath p = ResolveDosName(spec, Leaf::kPattern);
    if (!p.ok()) return NameFailure(p, Error::kPathNotFound);
    auto search_attributes = static_cast<uint8_t>(attributes);
    // A search for the volume label alone finds nothing: this platform's drives have none.
    if (p.leaf.empty() || search_attributes == kAttrVolume) {
      return Status::Failure(Error::kNoMoreFiles);
    }
    uint32_t serial = state.next_search++;
    Search& s = state.searches[serial];
    s.dir = p.dir;
    s.pattern = p.leaf;
    s.attributes = search_attributes;
    s.root = p.dir == "/";
    s.single = !HasWildcard(p.leaf) && p.leaf != "." && p.leaf != "..";
    while (state.searches.size() > kMaxSearches) state.searches.erase(state.searches.begin());
    Attempt a = Advance(serial, s, Dta());
    if (a.critical || !a.status.ok()) state.searches.erase(serial);
    return a;
  });
}

Status FindNext() {
  BeginCall();
  DosState& state = State();
  FindData& dta = Dta();
  SearchRecord record;
  std::memcpy(&record, dta.record.search, sizeof record);
  uint32_t serial = record.serial;
  uint32_t delivered = record.delivered;
  auto it = state.searches.find(serial);
  if (it == state.searches.end()) return Status::Failure(Error::kNoMoreFiles);
  Search& s = it->second;
  Status status = WithCriticalErrors([&]() -> Attempt {
    if (s.delivered != delivered) {
      Attempt a = Rewind(serial, s, delivered);
      if (a.critical || !a.status.ok()) return a;
    }
    return Advance(serial, s, dta);
  });
  // An ended search stays, without its open directory, so that a record saved before its end
  // can go on again; any record replays its place from the start.
  if (!status.ok()) {
    ForgetAhead(s);
    s.stage = kDone;
    s.delivered = kReplay;
  }
  return status;
}

}  // namespace pc::dos
