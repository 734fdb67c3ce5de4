#include "pc/host/entry_lookup.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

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

// One batch: whoever takes an entry looks it up. A helper that wakes after the batch is done
// holds on to it and finds nothing left to take.
struct Batch {
  explicit Batch(std::span<EntryLookup> e) : entries(e) {}
  void Work() {
    for (size_t i; (i = next.fetch_add(1, std::memory_order_relaxed)) < entries.size();) {
      LookUp(entries[i]);
      done.fetch_add(1, std::memory_order_release);
    }
  }
  std::span<EntryLookup> entries;
  std::atomic<size_t> next{0};
  std::atomic<size_t> done{0};
};

// Threads that help with the batches, started at the first large one and kept for the run.
class Helpers {
 public:
  explicit Helpers(unsigned count) {
    for (unsigned i = 0; i < count; ++i) threads_.emplace_back([this] { Serve(); });
  }
  ~Helpers() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : threads_) t.join();
  }
  Helpers(const Helpers&) = delete;
  Helpers& operator=(const Helpers&) = delete;

  void Run(std::span<EntryLookup> entries) {
    auto batch = std::make_shared<Batch>(entries);
    {
      std::lock_guard lock(mutex_);
      batch_ = batch;
    }
    wake_.notify_all();
    batch->Work();
    // What is left is in the hands of helpers, an entry each.
    while (batch->done.load(std::memory_order_acquire) < entries.size()) std::this_thread::yield();
    std::lock_guard lock(mutex_);
    batch_.reset();
  }

 private:
  void Serve() {
    std::unique_lock lock(mutex_);
    std::shared_ptr<Batch> seen;
    for (;;) {
      wake_.wait(lock, [&] { return stop_ || (batch_ && batch_ != seen); });
      if (stop_) return;
      seen = batch_;
      lock.unlock();
      seen->Work();
      lock.lock();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::shared_ptr<Batch> batch_;
  bool stop_ = false;
  std::vector<std::thread> threads_;
};

unsigned HelperCount() {
  unsigned processors = std::max(1u, std::thread::hardware_concurrency());
  return std::min(kMaxHelpers, processors - 1);
}

}  // namespace

void LookUpEntries(std::span<EntryLookup> entries) {
  static const unsigned helper_count = HelperCount();
  if (entries.size() < kHelpedBatch || helper_count == 0 || AnyFaultInjected()) {
    for (EntryLookup& e : entries) LookUp(e);
    return;
  }
  static Helpers helpers(helper_count);
  helpers.Run(entries);
}

}  // namespace pc
