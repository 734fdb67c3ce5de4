// SPDX-License-Identifier: MIT
#include "pc/dos/state.h"

#include <unistd.h>

#include "pc/hostfs/host_files.h"

namespace pc::dos {

// Sets the DOS state to what a program finds at its start, and on destruction closes the host
// descriptors held by file handles and by a file opened ahead.
DosState::DosState() {
  Reset();
}

DosState::~DosState() {
  for (Handle& h : handles) {
    if (h.kind == HandleKind::kFile) hostfs::Close(h.fd);
  }
  if (opened_ahead.fd >= 0) ::close(opened_ahead.fd);
}

void DosState::Reset() {
  for (uint16_t i = 0; i < kMaxHandles; ++i) {
    handles[i] = Handle{};
    if (i < 3) handles[i].kind = HandleKind::kStandard;
    if (i == 3 || i == 4) handles[i].kind = HandleKind::kReserved;
  }
  dta = nullptr;
  searches.clear();
  console_line.clear();
  working_directory.clear();
  attribute_records.Clear();
  clamped_stamps.Clear();
  // OpenedAhead does not close its descriptor itself, so this must come before the assignment that
  // forgets it.
  if (opened_ahead.fd >= 0) ::close(opened_ahead.fd);
  opened_ahead = OpenedAhead{};
}

}  // namespace pc::dos
