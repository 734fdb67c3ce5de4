// SPDX-License-Identifier: MIT
#include "pc/hostfs/fs_faults.h"

#include <array>

namespace pc::hostfs {

namespace {
// Each slot points to the newest fault of its kind, which links to the one it displaced, so faults
// of one kind must end in reverse order of their creation.
std::array<FsFault*, kFsOpCount> g_faults{};
}

FsFault::FsFault(FsOp op, int error, int count)
    : op_(op), error_(error), remaining_(count), previous_(g_faults[static_cast<size_t>(op)]) {
  g_faults[static_cast<size_t>(op)] = this;
}

FsFault::~FsFault() {
  g_faults[static_cast<size_t>(op_)] = previous_;
}

int InjectedFault(FsOp op) {
  FsFault* fault = g_faults[static_cast<size_t>(op)];
  // A spent fault lets calls through but still hides the older one beneath it.
  if (fault == nullptr || fault->remaining_ == 0) return 0;
  if (fault->remaining_ > 0) --fault->remaining_;
  ++fault->hits_;
  return fault->error_;
}

bool AnyFaultInjected() {
  for (const FsFault* fault : g_faults) {
    if (fault != nullptr) return true;
  }
  return false;
}

}  // namespace pc::hostfs
