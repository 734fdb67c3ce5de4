#include "pc/host/entry_lookup.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <thread>
#include <vector>

#include "pc/host/fs_faults.h"
#include "pc/host/host_files.h"

namespace pc {

namespace {

// Entries per worker below which a thread costs more than it saves, and the most workers.
constexpr size_t kEntriesPerWorker = 64;
constexpr unsigned kMaxWorkers = 16;

void LookUp(EntryLookup& e) {
  if (hostfs::Stat(e.path, e.st) != 0) {
    e.error = errno;
    return;
  }
  e.error = 0;
  e.record = ReadDosAttributeRecord(e.path);
}

}  // namespace

void LookUpEntries(std::span<EntryLookup> entries) {
  size_t workers = std::min<size_t>({kMaxWorkers, std::max(1u, std::thread::hardware_concurrency()),
                                     entries.size() / kEntriesPerWorker});
  if (workers <= 1 || AnyFaultInjected()) {
    for (EntryLookup& e : entries) LookUp(e);
    return;
  }
  std::atomic<size_t> next{0};
  auto work = [&] {
    for (size_t i; (i = next.fetch_add(1, std::memory_order_relaxed)) < entries.size();) {
      LookUp(entries[i]);
    }
  };
  std::vector<std::jthread> helpers;
  helpers.reserve(workers - 1);
  for (size_t w = 1; w < workers; ++w) helpers.emplace_back(work);
  work();
}

}  // namespace pc
