// SPDX-License-Identifier: MIT
// What every DOS function shares: the start of a call (housekeeping and the break check),
// critical errors through interrupt 24h, and the DOS error that stands for a host error.
#pragma once

#include <cstdint>
#include <optional>

#include "pc/dos/dos_paths.h"
#include "pc/dos/status.h"

namespace pc::dos {

inline constexpr uint8_t kBreakExitCode = 255;  // the system's own break handler ends with it
inline constexpr uint8_t kAbortExitCode = 255;  // a critical error answered with abort

// Starts a DOS function: the machine's housekeeping, then the break check. A Ctrl-C or
// Ctrl-Break typed meanwhile calls the break handler (interrupt 23h): the system's own, or one
// that returns with carry set, ends the program with exit code 255; one that returns with carry
// clear lets the call go on.
void BeginCall();

// What a host call was doing when it failed. An I/O error is a read fault for kRead, a write
// fault for kWrite, else a general failure; kWrite and kChange set the write bit of the
// critical-error handler's AH, kRead and kWrite name the data area, the others the directory.
enum class Transfer : uint8_t {
  kNone,    // looking a name up, opening for reading
  kRead,    // reading a file's data
  kWrite,   // writing a file's data
  kChange,  // changing the directory: create, delete, rename, attributes, date and time
};

struct CriticalError {
  uint8_t code = 0;  // low byte of DI
  uint8_t drive = kDriveC;
  Transfer transfer = Transfer::kNone;
  bool device = false;  // a character device (AH bit 7), not a disk
};

// One attempt at a DOS function: how it ended, or the critical error to report first.
// Converts from either, so that an attempt returns whichever it met.
struct Attempt {
  Attempt(Status s) : status(s) {}
  Attempt(const CriticalError& c) : critical(c) {}
  Status status;
  std::optional<CriticalError> critical;
};

// Calls the critical-error handler, or DOS's own "Abort, Retry, Fail?" prompt while the program
// has none, and follows the answer: true to retry, false to fail; abort ends the program.
// Ignore is not offered and counts as fail.
bool AskRetry(const CriticalError& error);

// Repeats the attempt while it meets a critical error that the handler answers with retry; an
// answer of fail makes the call fail with error 83.
template <class F>
Status WithCriticalErrors(F attempt) {
  for (;;) {
    Attempt a = attempt();
    if (!a.critical) return a.status;
    if (!AskRetry(*a.critical)) return Status::Failure(Error::kFailOnCriticalError);
  }
}

// A failed host call as DOS reports it: an error code, or a critical error for a read-only file
// system (write-protected), a missing medium (not ready) and an I/O error (read fault, write
// fault, general failure). `missing` is the error of a missing entry.
Attempt HostFailure(int host_error, Transfer transfer, Error missing = Error::kFileNotFound,
                    bool device = false);

// A host error of a full disk: DOS then writes what fits and reports the shorter count.
bool DiskFull(int host_error);

// A name that did not reach a host entry. `bad_name` is the error of a name without a usable
// last component (2 where a file is looked for, 3 where one is made).
Attempt NameFailure(const DosPath& path, Error bad_name);

}  // namespace pc::dos
