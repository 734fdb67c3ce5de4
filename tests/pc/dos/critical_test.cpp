// SPDX-License-Identifier: MIT
// Host conditions that DOS reports through the critical-error handler (interrupt 24h): the
// program's handler and its answers, and DOS's own prompt while the program has none.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <optional>
#include <string>

#include "dos_fixture.h"
#include "pc/dos/directory.h"
#include "pc/dos/files.h"
#include "pc/dos/interrupts.h"
#include "pc/dos/process.h"
#include "pc/dos/service.h"
#include "pc/hostfs/fs_faults.h"
#include "pc/program.h"

namespace pc::dos {
namespace {

using hostfs::FsOp;
using test::CriticalRecorder;

// Makes host file operations fail on purpose and follows the error through DOS. Conditions() lists
// the cases once, and two tests run the list: one with CriticalRecorder as the program's handler,
// one with the console prompt. The answer decides what follows: fail, or ignore where it is not
// offered, gives kFailOnCriticalError, retry repeats the operation, and abort ends the program. An
// FsFault acts for as long as the object lives, so where it is declared matters.
constexpr uint8_t kAhWrite = 0x01;
constexpr uint8_t kAhFailRetry = 0x18;  // fail and retry allowed, ignore not

std::span<const uint8_t> Bytes(std::string_view s) {
  return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

// One condition: the host fault that makes it (none: the floppy drive), the DOS call that meets
// it, and what DOS passes to the handler.
struct Condition {
  const char* what;
  std::optional<hostfs::FsOp> op;
  int host_error;
  std::function<Status()> call;
  uint8_t code;
  uint8_t drive;
  // Expected in bit 0 of AH, and as "writing" or "reading" in the prompt.
  bool writing;
  const char* prompt;  // DOS's own message for it
};

std::vector<Condition> Conditions() {
  return {
      {"read-only file system", hostfs::FsOp::kOpen, EROFS,
       [] {
         uint16_t h = 0;
         return Create("NEW.TXT", 0, h);
       },
       kCritWriteProtect, kDriveC, true, "Write protect error writing drive C"},
      {"no medium", hostfs::FsOp::kStat, ENOMEDIUM,
       [] {
         uint16_t h = 0;
         return Open("DATA.TXT", 0, h);
       },
       kCritNotReady, kDriveC, false, "Not ready error reading drive C"},
      {"floppy drive", std::nullopt, 0,
       [] {
         uint16_t a = 0;
         return GetAttributes("B:DATA.TXT", a);
       },
       kCritNotReady, kDriveB, false, "Not ready error reading drive B"},
      {"I/O error reading", hostfs::FsOp::kRead, EIO,
       [] {
         uint16_t h = 0, count = 0;
         uint8_t buffer[4];
         // The fault is on reads, so the open succeeds and the error comes from Read, whose status
         // is kept over the Close.
         Open("DATA.TXT", 0, h);
         Status s = Read(h, buffer, count);
         Close(h);
         return s;
       },
       kCritReadFault, kDriveC, false, "Read fault error reading drive C"},
      {"I/O error writing", hostfs::FsOp::kWrite, EIO,
       [] {
         uint16_t h = 0, count = 0;
         Open("DATA.TXT", 1, h);
         Status s = Write(h, Bytes("new"), count);
         Close(h);
         return s;
       },
       kCritWriteFault, kDriveC, true, "Write fault error writing drive C"},
      {"I/O error looking up", hostfs::FsOp::kStat, EIO, [] { return Delete("DATA.TXT"); },
       kCritGeneralFailure, kDriveC, false, "General failure reading drive C"},
  };
}

class Critical : public test::DosTest {
 protected:
  // Made before any fault exists, so the calls fail through the fault and not for want of the
  // file.
  Critical() { MakeFile("DATA.TXT", "data"); }
};

TEST_F(Critical, HandlerAnsweringFailMakesTheCallFail) {
  SetInterruptVector(kIntCriticalError, CriticalRecorder::Handler);
  for (const Condition& c : Conditions()) {
    SCOPED_TRACE(c.what);
    // Empties the record, so that the one call expected below belongs to this condition.
    CriticalRecorder::Reset(kCritFail);
    std::optional<hostfs::FsFault> fault;
    // The optional ends with each pass, so one condition's fault does not reach the next.
    if (c.op) fault.emplace(*c.op, c.host_error);
    Status s = c.call();
    EXPECT_TRUE(s.carry);
    EXPECT_EQ(s.error(), Error::kFailOnCriticalError);
    ASSERT_EQ(CriticalRecorder::calls.size(), 1u);
    const test::CriticalCall& call = CriticalRecorder::calls[0];
    EXPECT_EQ(call.code, c.code);
    EXPECT_EQ(call.drive, c.drive);
    EXPECT_EQ((call.ah & kAhWrite) != 0, c.writing);
    EXPECT_EQ(call.ah & 0x80, 0);  // a disk, not a character device
    // 38h masks the three answer bits; 18h is 08h for fail plus 10h for retry, with ignore, 20h,
    // clear.
    EXPECT_EQ(call.ah & 0x38, kAhFailRetry);
  }
  EXPECT_EQ(host_.console, "");
}

TEST_F(Critical, WithoutAHandlerDosAsksOnTheConsole) {
  for (const Condition& c : Conditions()) {
    SCOPED_TRACE(c.what);
    host_.console.clear();
    host_.Press(0x1F73);  // s: no answer, DOS waits on
    host_.Press(0x2166);  // f: fail
    std::optional<hostfs::FsFault> fault;
    if (c.op) fault.emplace(*c.op, c.host_error);
    Status s = c.call();
    EXPECT_EQ(s.error(), Error::kFailOnCriticalError);
    // Only the f is echoed; the s before it leaves no trace.
    EXPECT_EQ(host_.console, std::string("\r\n") + c.prompt + "\r\nAbort, Retry, Fail?f\r\n");
    // Both keys were taken: DOS read past the s to reach the f.
    EXPECT_TRUE(host_.keys.empty());
  }
}

TEST_F(Critical, RetryRepeatsTheCall) {
  SetInterruptVector(kIntCriticalError, CriticalRecorder::Handler);
  CriticalRecorder::Reset(kCritRetry);
  uint16_t handle = 0, count = 0;
  ASSERT_TRUE(Open("DATA.TXT", 0, handle).ok());
  uint8_t buffer[8];
  // Limited to one hit: the recorder answers retry each time, so a lasting fault would keep the
  // call going round.
  hostfs::FsFault once(hostfs::FsOp::kRead, EIO, 1);
  Status s = Read(handle, buffer, count);
  EXPECT_TRUE(s.ok());
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), count), "data");
  EXPECT_EQ(CriticalRecorder::calls.size(), 1u);
  EXPECT_EQ(once.hits(), 1);
  Close(handle);
}

TEST_F(Critical, IgnoreIsNotOfferedAndCountsAsFail) {
  SetInterruptVector(kIntCriticalError, CriticalRecorder::Handler);
  CriticalRecorder::Reset(kCritIgnore);
  hostfs::FsFault fault(hostfs::FsOp::kStat, ENOMEDIUM);
  uint16_t attributes = 0;
  EXPECT_EQ(GetAttributes("DATA.TXT", attributes).error(), Error::kFailOnCriticalError);
}

void OpenOnTheFloppy() {
  uint16_t handle = 0;
  Open("A:\\DATA.TXT", 0, handle);
  Terminate(0);  // not reached: abort ends the program
}

void AbortingHandler(IsrRegs& regs) {
  // The answer goes in AL; the mask keeps AH as it was.
  regs.ax = (regs.ax & 0xFF00) | kCritAbort;
}

TEST_F(Critical, AbortEndsTheProgram) {
  SetInterruptVector(kIntCriticalError, AbortingHandler);
  EXPECT_EQ(RunOn(machine_, OpenOnTheFloppy), kAbortExitCode);
  // The ended program's handler is gone: DOS's own asks now.
  host_.console.clear();
  host_.Press(0x1E41);  // A
  // The vectors were put back after the first run, so this one meets the prompt and needs the key.
  EXPECT_EQ(RunOn(machine_, OpenOnTheFloppy), kAbortExitCode);
  EXPECT_NE(host_.console.find("Abort, Retry, Fail?A"), std::string::npos);
}

TEST_F(Critical, FullDiskIsNoCriticalError) {
  SetInterruptVector(kIntCriticalError, CriticalRecorder::Handler);
  CriticalRecorder::Reset(kCritFail);
  // Starts at 9, so that the 0 checked below must have been stored by the call.
  uint16_t handle = 0, count = 9;
  ASSERT_TRUE(Open("DATA.TXT", 1, handle).ok());
  hostfs::FsFault full(hostfs::FsOp::kWrite, ENOSPC);
  Status s = Write(handle, Bytes("more"), count);
  // A full disk counts as success with fewer bytes written, here 0 of 4, so a program has to
  // compare the count.
  EXPECT_FALSE(s.carry);
  EXPECT_EQ(count, 0);
  EXPECT_TRUE(CriticalRecorder::calls.empty());
  Close(handle);
}

TEST_F(Critical, OutputDeviceFaultIsACharacterDeviceError) {
  int pipe_fds[2];
  ASSERT_EQ(::pipe(pipe_fds), 0);
  // Puts a pipe behind standard output, so kStdOut leads to something other than a disk file.
  host_.standard_handles[1] = pipe_fds[1];
  SetInterruptVector(kIntCriticalError, CriticalRecorder::Handler);
  CriticalRecorder::Reset(kCritFail);
  uint16_t count = 0;
  {
    // The inner block ends the fault before the checks and the closing of the pipe.
    hostfs::FsFault fault(hostfs::FsOp::kWrite, EIO);
    EXPECT_EQ(Write(kStdOut, Bytes("x"), count).error(), Error::kFailOnCriticalError);
  }
  ASSERT_EQ(CriticalRecorder::calls.size(), 1u);
  EXPECT_EQ(CriticalRecorder::calls[0].code, kCritWriteFault);
  // Bit 7 of AH marks a character device; for the disk conditions above it is 0.
  EXPECT_NE(CriticalRecorder::calls[0].ah & 0x80, 0);
  ::close(pipe_fds[0]);
  ::close(pipe_fds[1]);
}

}  // namespace
}  // namespace pc::dos
