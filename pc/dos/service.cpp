// SPDX-License-Identifier: MIT
#include "pc/dos/service.h"

#include <cerrno>
#include <string>

#include "dosname/letter_case.h"
#include "pc/bios/keyboard.h"
#include "pc/dos/interrupts.h"
#include "pc/dos/opened_ahead.h"
#include "pc/machine.h"

namespace pc::dos {

namespace {

// Bits of AH on entry to the critical-error handler.
constexpr uint8_t kAhWrite = 0x01;
constexpr uint8_t kAhAreaDirectory = 0x04;  // bits 1-2: 10b the directory, 11b the data area
constexpr uint8_t kAhAreaData = 0x06;
constexpr uint8_t kAhFailAllowed = 0x08;
constexpr uint8_t kAhRetryAllowed = 0x10;
constexpr uint8_t kAhCharDevice = 0x80;

// A code not listed reads as a general failure, so kCritGeneralFailure needs no case of its own.
const char* CriticalText(uint8_t code) {
  switch (code) {
    case kCritWriteProtect:
      return "Write protect error";
    case kCritUnknownUnit:
      return "Invalid unit";
    case kCritNotReady:
      return "Not ready error";
    case kCritWriteFault:
      return "Write fault error";
    case kCritReadFault:
      return "Read fault error";
    default:
      return "General failure";
  }
}

// DOS's own handler: tells the user on the console and waits for A, R or F.
uint8_t PromptUser(const CriticalError& e) {
  Machine& m = Machine::Current();
  std::string text = "\r\n";
  text += CriticalText(e.code);
  // A directory change counts as writing, in step with the write bit AskRetry sets; a mere lookup
  // says "reading".
  bool writing = e.transfer == Transfer::kWrite || e.transfer == Transfer::kChange;
  text += writing ? " writing " : " reading ";
  text +=
      e.device ? std::string("device") : std::string("drive ") + static_cast<char>('A' + e.drive);
  text += "\r\nAbort, Retry, Fail?";
  m.ConsoleWrite(text);
  for (;;) {
    // Only the low byte is compared, letter case aside; a key that is no answer is not echoed and
    // the wait goes on.
    auto key = static_cast<uint8_t>(bios::ReadKey() & 0xFF);
    uint8_t answer;
    switch (dosname::DosUpper(key)) {
      case 'A':
        answer = kCritAbort;
        break;
      case 'R':
        answer = kCritRetry;
        break;
      case 'F':
        answer = kCritFail;
        break;
      default:
        continue;
    }
    m.ConsoleWrite(std::string(1, static_cast<char>(key)) + "\r\n");
    return answer;
  }
}

}  // namespace

void BeginCall() {
  Machine& m = Machine::Current();
  DropOpenedAhead();
  m.Housekeeping();
  if (!m.break_pending) return;
  // Cleared before the handler runs, so that a DOS call made inside it does not find the same
  // break and enter the handler again.
  m.break_pending = false;
  IsrPtr handler = m.vector(kIntBreak);
  // Exit does not return, so the null handler is never called below.
  if (handler == nullptr) m.Exit(kBreakExitCode);
  IsrRegs regs;
  handler(regs);
  if (regs.carry) m.Exit(kBreakExitCode);
}

// An installed handler gets the error in registers and answers in AL; without one, PromptUser asks
// on the console. Both answers then take the same path.
bool AskRetry(const CriticalError& e) {
  Machine& m = Machine::Current();
  uint8_t answer;
  if (IsrPtr handler = m.vector(kIntCriticalError)) {
    bool data = e.transfer == Transfer::kRead || e.transfer == Transfer::kWrite;
    uint8_t ah = kAhFailAllowed | kAhRetryAllowed | (data ? kAhAreaData : kAhAreaDirectory);
    if (e.transfer == Transfer::kWrite || e.transfer == Transfer::kChange) ah |= kAhWrite;
    if (e.device) ah |= kAhCharDevice;
    IsrRegs regs;
    // A data write on drive C gives AH = 08h | 10h | 06h | 01h = 1Fh, and with drive 2 in AL, AX =
    // 1F02h.
    regs.ax = static_cast<uint16_t>(ah << 8 | e.drive);
    regs.di = e.code;
    handler(regs);
    // AL held the drive on entry, so a handler that leaves AX alone answers 2 for drive C, which
    // is abort.
    answer = static_cast<uint8_t>(regs.ax & 0xFF);
  } else {
    answer = PromptUser(e);
  }
  if (answer == kCritAbort) m.Exit(kAbortExitCode);
  // Ignore, fail and unknown values all give false, which WithCriticalErrors turns into
  // kFailOnCriticalError.
  return answer == kCritRetry;
}

// Sorts host errors into plain DOS errors, which end the call at once, and critical ones, which
// WithCriticalErrors first puts to the handler. It only classifies: nothing is shown or retried
// here.
Attempt HostFailure(int host_error, Transfer transfer, Error missing, bool device) {
  // The code 0 is a placeholder; each branch that returns `critical` sets its own first.
  CriticalError critical{0, kDriveC, transfer, device};
  switch (host_error) {
    case ENOENT:
      return Status::Failure(missing);
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return Status::Failure(Error::kPathNotFound);
    case EMFILE:
    case ENFILE:
      return Status::Failure(Error::kTooManyOpenFiles);
    case EBADF:
      return Status::Failure(Error::kInvalidHandle);
    case EXDEV:
      return Status::Failure(Error::kNotSameDevice);
    case ETXTBSY:
      return Status::Failure(Error::kSharingViolation);
    case ENOMEM:
      return Status::Failure(Error::kInsufficientMemory);
    case EROFS:
      critical.code = kCritWriteProtect;
      return critical;
    case ENOMEDIUM:
    case ENXIO:
      critical.code = kCritNotReady;
      return critical;
    case EIO:
    case EPIPE:
    case ESTALE:
    case ETIMEDOUT:
    case ENOTCONN:
      // The transfer picks the code: EIO gives 0Bh while reading, 0Ah while writing, and 0Ch for a
      // lookup or directory change.
      critical.code = transfer == Transfer::kRead    ? kCritReadFault
                      : transfer == Transfer::kWrite ? kCritWriteFault
                                                     : kCritGeneralFailure;
      return critical;
    // A full disk lands here as access denied, so a caller that must tell it apart asks DiskFull
    // first.
    default:  // EACCES, EPERM, EISDIR, EEXIST, ENOTEMPTY, EBUSY, ENOSPC, ...
      return Status::Failure(Error::kAccessDenied);
  }
}

// Quota and file-size limits count as a full disk too, since they likewise stop a file from
// growing.
bool DiskFull(int host_error) {
  return host_error == ENOSPC || host_error == EDQUOT || host_error == EFBIG;
}

Attempt NameFailure(const DosPath& path, Error bad_name) {
  switch (path.fault) {
    case NameFault::kInvalidDrive:
      return Status::Failure(Error::kInvalidDrive);
    case NameFault::kNoDisk:
      // This names the drive of the path itself, where HostFailure reports drive C.
      return CriticalError{kCritNotReady, path.drive, Transfer::kRead};
    case NameFault::kBadPath:
      return Status::Failure(Error::kPathNotFound);
    case NameFault::kBadName:
      return Status::Failure(bad_name);
    case NameFault::kHostError:
      return HostFailure(path.host_error, Transfer::kNone, Error::kPathNotFound);
    case NameFault::kNone:
      break;
  }
  // No fault means success, so a caller tests ok() first and returns this result only for a failed
  // name.
  return Status::Success();
}

}  // namespace pc::dos
