// SPDX-License-Identifier: MIT
#include "pc/hostfs/thread_faults.h"

#include <mutex>

namespace pc::hostfs {

namespace {
// Threads are started from the program's thread and from the first helper thread alike.
std::mutex g_mutex;
ThreadRefusal* g_refusal = nullptr;
}  // namespace

ThreadRefusal::ThreadRefusal(int allowed) : allowed_(allowed) {
  std::lock_guard lock(g_mutex);
  previous_ = g_refusal;
  g_refusal = this;
}

ThreadRefusal::~ThreadRefusal() {
  std::lock_guard lock(g_mutex);
  g_refusal = previous_;
}

int ThreadRefusal::refused() const {
  std::lock_guard lock(g_mutex);
  return refused_;
}

bool ThreadStartRefused() {
  std::lock_guard lock(g_mutex);
  if (g_refusal == nullptr) return false;
  if (g_refusal->allowed_ > 0) {
    --g_refusal->allowed_;
    return false;
  }
  ++g_refusal->refused_;
  return true;
}

}  // namespace pc::hostfs
