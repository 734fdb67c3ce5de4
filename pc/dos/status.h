// SPDX-License-Identifier: MIT
// The outcome of a DOS function: the carry flag and AX, with DOS's error codes.
#pragma once

#include <cstdint>

namespace pc::dos {

enum class Error : uint16_t {
  kNone = 0,
  kInvalidFunction = 1,
  kFileNotFound = 2,
  kPathNotFound = 3,
  kTooManyOpenFiles = 4,
  kAccessDenied = 5,
  kInvalidHandle = 6,
  kInsufficientMemory = 8,
  kBadEnvironment = 10,
  kBadFormat = 11,
  kInvalidAccess = 12,
  kInvalidDrive = 15,
  kCurrentDirectory = 16,  // attempt to remove the current directory
  kNotSameDevice = 17,
  kNoMoreFiles = 18,
  kWriteProtected = 19,
  kNotReady = 21,
  kWriteFault = 29,
  kReadFault = 30,
  kGeneralFailure = 31,
  kSharingViolation = 32,
  kHandleDiskFull = 39,  // not returned by DOS 3; kept for the write path's "disk full"
  kFileExists = 80,
  kFailOnCriticalError = 83,
};

struct Status {
  bool carry = false;  // set when the function failed
  uint16_t ax = 0;     // the DOS error code when carry is set; else the function's AX

  bool ok() const { return !carry; }
  Error error() const { return carry ? static_cast<Error>(ax) : Error::kNone; }

  static Status Success(uint16_t ax = 0) { return {false, ax}; }
  static Status Failure(Error e) { return {true, static_cast<uint16_t>(e)}; }
};

}  // namespace pc::dos
