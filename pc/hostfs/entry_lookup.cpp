// SPDX-License-Identifier: MIT
#include "pc/hostfs/entry_lookup.h"

#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include "pc/hostfs/fs_faults.h"
#include "pc/hostfs/host_files.h"
#include "pc/hostfs/thread_faults.h"

namespace pc::hostfs {

namespace {

// Entries below which a batch is looked up without help, and the most helper threads.
constexpr size_t kHelpedBatch = 128;
constexpr unsigned kMaxHelpers = 7;
constexpr char kHelperName[] = "lookup";  // as the host's process listing shows a helper

void LookUp(EntryLookup& e) {
  if (hostfs::Stat(e.path, e.st) != 0) {
    e.error = errno;
    return;
  }
  e.error = 0;
  e.record = ReadDosAttributeRecord(e.path);
}

unsigned HelperCount() {
  unsigned processors = std::max(1u, std::thread::hardware_concurrency());
  return std::min(kMaxHelpers, processors - 1);
}

// Every signal held off on the calling thread while it lives; a thread started meanwhile keeps
// them held off for good, so that the program's own thread gets them all and holds them off
// where it must not be cut short.
class AllSignalsHeld {
 public:
  AllSignalsHeld() {
    sigset_t all;
    sigfillset(&all);
    ::pthread_sigmask(SIG_SETMASK, &all, &previous_);
  }
  ~AllSignalsHeld() { ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
  AllSignalsHeld(const AllSignalsHeld&) = delete;
  AllSignalsHeld& operator=(const AllSignalsHeld&) = delete;

 private:
  sigset_t previous_;
};

// A thread started as std::thread starts it, and refused as it refuses: std::system_error.
template <typename Body>
std::thread StartHelper(Body body) {
  if (ThreadStartRefused()) {
    throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
  }
  return std::thread(std::move(body));
}

}  // namespace

// Whoever takes an entry of the batch looks it up; whoever looks up its last entry tells the
// one waiting for it. A helper that comes to it once every entry is taken finds nothing left
// and touches nothing more.
struct LookupBatch {
  explicit LookupBatch(std::vector<EntryLookup> e) : entries(std::move(e)), count(entries.size()) {}

  void Work() {
    for (size_t i; (i = next.fetch_add(1, std::memory_order_relaxed)) < count;) {
      LookUp(entries[i]);
      if (done.fetch_add(1, std::memory_order_release) + 1 == count) {
        std::lock_guard lock(mutex);
        finished.notify_all();
      }
    }
  }

  void AwaitDone() {
    std::unique_lock lock(mutex);
    finished.wait(lock, [this] { return done.load(std::memory_order_acquire) == count; });
  }

  std::vector<EntryLookup> entries;
  const size_t count;
  std::atomic<size_t> next{0};
  std::atomic<size_t> done{0};
  std::mutex mutex;
  std::condition_variable finished;
};

// The helper threads themselves. They work on the batch posted last.
class HelperThreads {
 public:
  explicit HelperThreads(unsigned count) {
    AllSignalsHeld held;  // what the threads start with, for good
    threads_.reserve(count);
    try {
      while (threads_.size() < count) threads_.push_back(StartHelper([this] { Serve(); }));
    } catch (const std::system_error&) {
      // The host has no more threads to give: those started so far help, if any.
    }
  }

  ~HelperThreads() {
    {
      std::lock_guard lock(mutex_);
      ending_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : threads_) t.join();
  }

  HelperThreads(const HelperThreads&) = delete;
  HelperThreads& operator=(const HelperThreads&) = delete;

  bool any() const { return !threads_.empty(); }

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
    ::pthread_setname_np(::pthread_self(), kHelperName);
    std::unique_lock lock(mutex_);
    std::shared_ptr<LookupBatch> seen;
    for (;;) {
      wake_.wait(lock, [&] { return ending_ || (batch_ && batch_ != seen); });
      if (ending_) return;
      seen = batch_;
      lock.unlock();
      seen->Work();
      lock.lock();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::shared_ptr<LookupBatch> batch_;
  bool ending_ = false;
  std::vector<std::thread> threads_;
};

LookupHelpers::LookupHelpers() = default;
LookupHelpers::~LookupHelpers() = default;

bool LookupHelpers::Post(const std::shared_ptr<LookupBatch>& batch) {
  if (!threads_) threads_ = std::make_unique<HelperThreads>(HelperCount());
  if (!threads_->any()) return false;
  threads_->Post(batch);
  return true;
}

void LookupHelpers::Drop(const LookupBatch* batch) {
  if (threads_) threads_->Drop(batch);
}

PendingLookups::PendingLookups(LookupHelpers& helpers, std::vector<EntryLookup> entries)
    : helpers_(&helpers), batch_(std::make_shared<LookupBatch>(std::move(entries))) {
  bool helped = batch_->count >= kHelpedBatch && !AnyFaultInjected() && helpers.Post(batch_);
  if (!helped) batch_->Work();
}

PendingLookups::~PendingLookups() {
  Finish();
}

PendingLookups::PendingLookups(PendingLookups&& other) noexcept
    : helpers_(other.helpers_), batch_(std::move(other.batch_)) {}

PendingLookups& PendingLookups::operator=(PendingLookups&& other) noexcept {
  if (this != &other) {
    Finish();
    helpers_ = other.helpers_;
    batch_ = std::move(other.batch_);
  }
  return *this;
}

std::vector<EntryLookup> PendingLookups::Finish() {
  if (!batch_) return {};
  batch_->Work();
  // What is left is in the hands of helpers, an entry each.
  batch_->AwaitDone();
  helpers_->Drop(batch_.get());
  std::vector<EntryLookup> entries = std::move(batch_->entries);
  batch_.reset();
  return entries;
}

}  // namespace pc::hostfs
