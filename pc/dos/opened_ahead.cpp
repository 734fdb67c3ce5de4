// SPDX-License-Identifier: MIT
#include "pc/dos/opened_ahead.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>

#include "pc/dos/dos_paths.h"
#include "pc/dos/state.h"
#include "pc/hostfs/dos_attributes.h"
#include "pc/hostfs/fs_faults.h"
#include "pc/hostfs/host_files.h"
#include "pc/machine.h"

namespace pc::dos {

namespace {

// Keeps at most one open descriptor in the DOS state between an attribute call and the open that
// follows. OpenAhead fills that slot, TakeOpenedAhead hands the descriptor over, and
// DropOpenedAhead closes what is left. BeginCall drops it too, so a taker must run before its own
// BeginCall.
constexpr int64_t kFreshNs = 5'000'000;  // how long a file opened ahead may wait for its open

DosState& State() {
  return Machine::Current().dos();
}

// Monotonic, so a change of the wall clock cannot stretch or cut short the wait.
int64_t Now() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

}  // namespace

bool OpenAhead(std::string_view name, uint16_t& attributes) {
  DosState& state = State();
  DropOpenedAhead();
  if (hostfs::AnyFaultInjected()) return false;  // no host call beyond the ones a test counts on
  DosPath p = ResolveDosName(name, Leaf::kUnchecked);
  if (!p.ok()) return false;
  const hostfs::AttributeRecords::Known* known = state.attribute_records.Find(p.path);
  if (known == nullptr || !known->regular) return false;
  // O_NONBLOCK keeps the open from hanging if the name has become a FIFO since it was recorded;
  // the Fstat below then rejects it.
  int fd = hostfs::Open(p.path, O_RDONLY | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return false;
  struct stat st {};
  if (hostfs::Fstat(fd, st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return false;
  }
  attributes = hostfs::DosAttributes(p.path, st, state.attribute_records, known);
  state.opened_ahead = OpenedAhead{std::string(name), fd, Now()};
  return true;
}

int TakeOpenedAhead(std::string_view name) {
  OpenedAhead& ahead = State().opened_ahead;
  if (ahead.fd < 0) return -1;
  if (ahead.name != name || Now() - ahead.opened_ns > kFreshNs) {
    DropOpenedAhead();
    return -1;
  }
  int fd = ahead.fd;
  // Cleared without a close, since the descriptor now belongs to the caller.
  ahead = OpenedAhead{};
  return fd;
}

void DropOpenedAhead() {
  OpenedAhead& ahead = State().opened_ahead;
  if (ahead.fd >= 0) ::close(ahead.fd);
  ahead = OpenedAhead{};
}

}  // namespace pc::dos
