#include "pc/host/entry_lookup.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>

#include "pc/host/fs_faults.h"
#include "pc/host/host_files.h"

namespace pc {

namespace {

// Entries below which a batch is looked up without help, and the most helper threads.
constexpr size_t kHelpedBatch = 128;
constexpr unsigned kMaxHelpers = 7;

void LookUp(EntryLookup& e) {
  if (hostfs::Stat(e.path, e.st) != 0) {
    e.error = errno;
    return;
  }
  e.error = 0;
  e.record = ReadDosAttributeRecord(e.path);
}

}  // namespace

// Whoever takes an entry of the batch looks it up. A helper that comes to it once every entry
// is taken finds nothing left and touches nothing more.
struct LookupBatch {
  explicit LookupBatch(std::vector<EntryLookup> e) : entries(std::move(e)), count(entries.size()) {}
  void Work() {
    for (size_t i; (i = next.fetch_add(1, std::memory_order_relaxed)) < count;) {
      LookUp(entries[i]);
      done.fetch_add(1, std::memory_order_release);
    }
  }
  std::vector<EntryLookup> entries;
  const size_t count;
  std::atomic<size_t> next{0};
  std::atomic<size_t> done{0};
};

namespace {

// Threads that help with the batches, started at the first large one and kept for the run (they
// end with the process). They work on the batch posted last. The first thread starts the
// others, so that the program does not wait for them all to start.
class Helpers {
 public:
  explicit Helpers(unsigned count) {
    std::thread([this, count] {
      for (unsigned i = 1; i < count; ++i) std::thread([this] { Serve(); }).detach();
      Serve();
    }).detach();
  }

  void Post(std::shared_ptr<LookupBatch> batch) {
    {
      std::lock_guard lock(mutex_);
      batch_ = std::move(batch);
    }
    wake_.notify_all();
  }

  void Drop(const LookupBatch* batch) {
    std::lock_guard lock(mutex_);
    if (batch_.get() == batch) batch_.reset();
  }

 private:
  void Serve() {
    std::unique_lock lock(mutex_);
    std::shared_ptr<LookupBatch> seen;
    for (;;) {
      wake_.wait(lock, [&] { return batch_ && batch_ != seen; });
      seen = batch_;
      lock.unlock();
      seen->Work();
      lock.lock();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::shared_ptr<LookupBatch> batch_;
};

unsigned HelperCount() {
  unsigned processors = std::max(1u, std::thread::hardware_concurrency());
  return std::min(kMaxHelpers, processors - 1);
}

Helpers* TheHelpers() {
  static const unsigned count = HelperCount();
  if (count == 0) return nullptr;
  static Helpers* helpers = new Helpers(count);  // never destroyed: its threads outlive main()
  return helpers;
}

}  // namespace

PendingLookups::PendingLookups(std::vector<EntryLookup> entries)
    : batch_(std::make_shared<LookupBatch>(std::move(entries))) {
  Helpers* helpers = batch_->count < kHelpedBatch || AnyFaultInjected() ? nullptr : TheHelpers();
  if (helpers == nullptr) {
    batch_->Work();
  } else {
    helpers->Post(batch_);
  }
}

std::vector<EntryLookup> PendingLookups::Finish() {
  if (!batch_) return {};
  batch_->Work();
  // What is left is in the hands of helpers, an entry each.
  while (batch_->done.load(std::memory_order_acquire) < batch_->count) std::this_thread::yield();
  if (batch_->count >= kHelpedBatch) {
    if (Helpers* helpers = TheHelpers()) helpers->Drop(batch_.get());
  }
  std::vector<EntryLookup> entries = std::move(batch_->entries);
  batch_.reset();
  return entries;
}

}  // namespace pc
