// SPDX-License-Identifier: MIT
// A seam in the host layer: tests make the host refuse to start threads, the way it does when
// the process has reached its limit of processes, without needing such a limit.
#pragma once

namespace pc::hostfs {

// While it lives, the host starts the next `allowed` threads and refuses every one after them.
// Refusals nest: the newest wins.
class ThreadRefusal {
 public:
  explicit ThreadRefusal(int allowed = 0);
  ~ThreadRefusal();
  ThreadRefusal(const ThreadRefusal&) = delete;
  ThreadRefusal& operator=(const ThreadRefusal&) = delete;

  // How many thread starts this refusal has turned down so far.
  int refused() const;

 private:
  friend bool ThreadStartRefused();
  int allowed_;
  int refused_ = 0;
  ThreadRefusal* previous_;
};

// Asked before each thread start, from any thread: true when the start is to fail.
bool ThreadStartRefused();

}  // namespace pc::hostfs
