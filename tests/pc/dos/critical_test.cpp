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

namespace pcdos {
namespace {

using pc::dos::Error;
using pc::dos::Status;
using pc::hostfs::FsOp;

constexpr uint8_t kAhWrite = 0x01;
constexpr uint8_t kAhFailRetry = 0x18;  // fail and retry allowed, ignore not

std::span<const uint8_t> Bytes(std::string_view s) {
  return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

// One condition: the host fault that makes it (none: the floppy drive), the DOS call that meets
// it, and what DOS passes to the handler.
struct Condition {
  const char* what;
  std::optional<pc::hostfs::FsOp> op;
  int host_error;
  std::function<Status()> call;
  uint8_t code;
  uint8_t drive;
  bool writing;
  const char* prompt;  // DOS's own message for it
};

std::vector<Condition> Conditions() {
  return {
      {"read-only file system", pc::hostfs::FsOp::kOpen, EROFS,
       [] {
         uint16_t h = 0;
         return pc::dos::Create("NEW.TXT", 0, h);
       },
       pc::dos::kCritWriteProtect, pc::dos::kDriveC, true, "Write protect error writing drive C"},
      {"no medium", pc::hostfs::FsOp::kStat, ENOMEDIUM,
       [] {
         uint16_t h = 0;
         return pc::dos::Open("DATA.TXT", 0, h);
       },
       pc::dos::kCritNotReady, pc::dos::kDriveC, false, "Not ready error reading drive C"},
      {"floppy drive", std::nullopt, 0,
       [] {
         uint16_t a = 0;
         return pc::dos::GetAttributes("B:DATA.TXT", a);
       },
       pc::dos::kCritNotReady, pc::dos::kDriveB, false, "Not ready error reading drive B"},
      {"I/O error reading", pc::hostfs::FsOp::kRead, EIO,
       [] {
         uint16_t h = 0, count = 0;
         uint8_t buffer[4];
         pc::dos::Open("DATA.TXT", 0, h);
         Status s = pc::dos::Read(h, buffer, count);
         pc::dos::Close(h);
         return s;
       },
       pc::dos::kCritReadFault, pc::dos::kDriveC, false, "Read fault error reading drive C"},
      {"I/O error writing", pc::hostfs::FsOp::kWrite, EIO,
       [] {
         uint16_t h = 0, count = 0;
         pc::dos::Open("DATA.TXT", 1, h);
         Status s = pc::dos::Write(h, Bytes("new"), count);
         pc::dos::Close(h);
         return s;
       },
       pc::dos::kCritWriteFault, pc::dos::kDriveC, true, "Write fault error writing drive C"},
      {"I/O error looking up", pc::hostfs::FsOp::kStat, EIO,
       [] { return pc::dos::Delete("DATA.TXT"); }, pc::dos::kCritGeneralFailure, pc::dos::kDriveC,
       false, "General failure reading drive C"},
  };
}

class Critical : public DosTest {
 protected:
  Critical() { MakeFile("DATA.TXT", "data"); }
};

TEST_F(Critical, HandlerAnsweringFailMakesTheCallFail) {
  pc::dos::SetInterruptVector(pc::kIntCriticalError, CriticalRecorder::Handler);
  for (const Condition& c : Conditions()) {
    SCOPED_TRACE(c.what);
    CriticalRecorder::Reset(pc::dos::kCritFail);
    std::optional<pc::hostfs::FsFault> fault;
    if (c.op) fault.emplace(*c.op, c.host_error);
    Status s = c.call();
    EXPECT_TRUE(s.carry);
    EXPECT_EQ(s.error(), Error::kFailOnCriticalError);
    ASSERT_EQ(CriticalRecorder::calls.size(), 1u);
    const CriticalCall& call = CriticalRecorder::calls[0];
    EXPECT_EQ(call.code, c.code);
    EXPECT_EQ(call.drive, c.drive);
    EXPECT_EQ((call.ah & kAhWrite) != 0, c.writing);
    EXPECT_EQ(call.ah & 0x80, 0);  // a disk, not a character device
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
    std::optional<pc::hostfs::FsFault> fault;
    if (c.op) fault.emplace(*c.op, c.host_error);
    Status s = c.call();
    EXPECT_EQ(s.error(), Error::kFailOnCriticalError);
    EXPECT_EQ(host_.console, std::string("\r\n") + c.prompt + "\r\nAbort, Retry, Fail?f\r\n");
    EXPECT_TRUE(host_.keys.empty());
  }
}

TEST_F(Critical, RetryRepeatsTheCall) {
  pc::dos::SetInterruptVector(pc::kIntCriticalError, CriticalRecorder::Handler);
  CriticalRecorder::Reset(pc::dos::kCritRetry);
  uint16_t handle = 0, count = 0;
  ASSERT_TRUE(pc::dos::Open("DATA.TXT", 0, handle).ok());
  uint8_t buffer[8];
  pc::hostfs::FsFault once(pc::hostfs::FsOp::kRead, EIO, 1);
  Status s = pc::dos::Read(handle, buffer, count);
  EXPECT_TRUE(s.ok());
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), count), "data");
  EXPECT_EQ(CriticalRecorder::calls.size(), 1u);
  EXPECT_EQ(once.hits(), 1);
  pc::dos::Close(handle);
}

TEST_F(Critical, IgnoreIsNotOfferedAndCountsAsFail) {
  pc::dos::SetInterruptVector(pc::kIntCriticalError, CriticalRecorder::Handler);
  CriticalRecorder::Reset(pc::dos::kCritIgnore);
  pc::hostfs::FsFault fault(pc::hostfs::FsOp::kStat, ENOMEDIUM);
  uint16_t attributes = 0;
  EXPECT_EQ(pc::dos::GetAttributes("DATA.TXT", attributes).error(), Error::kFailOnCriticalError);
}

void OpenOnTheFloppy() {
  uint16_t handle = 0;
  pc::dos::Open("A:\\DATA.TXT", 0, handle);
  pc::dos::Terminate(0);  // not reached: abort ends the program
}

void AbortingHandler(pc::IsrRegs& regs) {
  regs.ax = (regs.ax & 0xFF00) | pc::dos::kCritAbort;
}

TEST_F(Critical, AbortEndsTheProgram) {
  pc::dos::SetInterruptVector(pc::kIntCriticalError, AbortingHandler);
  EXPECT_EQ(pc::RunOn(machine_, OpenOnTheFloppy), pc::dos::kAbortExitCode);
  // The ended program's handler is gone: DOS's own asks now.
  host_.console.clear();
  host_.Press(0x1E41);  // A
  EXPECT_EQ(pc::RunOn(machine_, OpenOnTheFloppy), pc::dos::kAbortExitCode);
  EXPECT_NE(host_.console.find("Abort, Retry, Fail?A"), std::string::npos);
}

TEST_F(Critical, FullDiskIsNoCriticalError) {
  pc::dos::SetInterruptVector(pc::kIntCriticalError, CriticalRecorder::Handler);
  CriticalRecorder::Reset(pc::dos::kCritFail);
  uint16_t handle = 0, count = 9;
  ASSERT_TRUE(pc::dos::Open("DATA.TXT", 1, handle).ok());
  pc::hostfs::FsFault full(pc::hostfs::FsOp::kWrite, ENOSPC);
  Status s = pc::dos::Write(handle, Bytes("more"), count);
  EXPECT_FALSE(s.carry);
  EXPECT_EQ(count, 0);
  EXPECT_TRUE(CriticalRecorder::calls.empty());
  pc::dos::Close(handle);
}

TEST_F(Critical, OutputDeviceFaultIsACharacterDeviceError) {
  int pipe_fds[2];
  ASSERT_EQ(::pipe(pipe_fds), 0);
  host_.standard_handles[1] = pipe_fds[1];
  pc::dos::SetInterruptVector(pc::kIntCriticalError, CriticalRecorder::Handler);
  CriticalRecorder::Reset(pc::dos::kCritFail);
  uint16_t count = 0;
  {
    pc::hostfs::FsFault fault(pc::hostfs::FsOp::kWrite, EIO);
    EXPECT_EQ(pc::dos::Write(pc::dos::kStdOut, Bytes("x"), count).error(),
              Error::kFailOnCriticalError);
  }
  ASSERT_EQ(CriticalRecorder::calls.size(), 1u);
  EXPECT_EQ(CriticalRecorder::calls[0].code, pc::dos::kCritWriteFault);
  EXPECT_NE(CriticalRecorder::calls[0].ah & 0x80, 0);
  ::close(pipe_fds[0]);
  ::close(pipe_fds[1]);
}

}  // namespace
}  // namespace pcdos
