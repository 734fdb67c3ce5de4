// SPDX-License-Identifier: MIT
#include "frontend/temporary.h"

#include <cstdint>

#include "frontend/file_argument.h"
#include "frontend/program_state.h"
#include "pc/dos/claimed_file.h"
#include "pc/dos/files.h"

namespace packdesk {

namespace {

// Follows the decompressor's output file by two pieces of shared state, TemporaryClaimed and
// TemporaryIdentity. Claiming creates the file and notes its identity, and taking the result notes
// it afresh. After that, keeping drops the claim, while releasing deletes the file. Taking or
// releasing without a claim does nothing.
constexpr uint16_t kNormalFile = 0;  // attributes of the new file

std::string DosName() {
  return TemporaryPath() + '\0';
}

}  // namespace

const std::string kTemporaryName = "$NewTmp$.EXE";

// Built from FileName at each call, so FileName's directory part must stay the same from claim to
// release.
std::string TemporaryPath() {
  return DirectoryPart(FileName) + kTemporaryName;
}

pc::dos::Status ClaimTemporaryFile() {
  uint16_t handle = 0;
  pc::dos::Status status = pc::dos::CreateNew(DosName(), kNormalFile, handle);
  if (!status.ok()) return status;
  TemporaryClaimed = kTrue;
  TemporaryIdentity = {};
  pc::dos::IdentifyOpenFile(handle, TemporaryIdentity);
  pc::dos::Close(handle);
  return status;
}

void TakeTemporaryFileAsResult() {
  // The decompressor may have replaced the claimed file with a new one; with the old identity,
  // ReleaseTemporaryFile would not recognise it as this run's.
  if (TemporaryClaimed == kTrue) pc::dos::IdentifyFile(DosName(), TemporaryIdentity);
}

void KeepTemporaryFile() {
  TemporaryClaimed = kFalse;
}

void ReleaseTemporaryFile() {
  if (TemporaryClaimed != kTrue) return;
  // Cleared before the deletion, so a second call returns at once.
  TemporaryClaimed = kFalse;
  pc::dos::DeleteIfSame(DosName(), TemporaryIdentity);
}

}  // namespace packdesk
