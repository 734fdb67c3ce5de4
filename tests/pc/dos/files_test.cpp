// SPDX-License-Identifier: MIT
// Handles: open, create, read, write, seek, close, device information, the standard handles and
// the read-only attribute.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "dos_fixture.h"
#include "pc/dos/directory.h"
#include "pc/dos/files.h"
#include "pc/dos/process.h"
#include "pc/hostfs/fs_faults.h"
#include "pc/program.h"

namespace pc::dos {
namespace {

// Runs the handle services against real files in the scratch directory and against the virtual
// host's console and standard handles. A test works through a handle and then looks at the host
// file or the console text for the effect; errors come back in the Status, results in reference
// arguments. File handles start at 5 and share one table within a test, so a handle left open
// counts towards the limit. Bytes only lends a view of its text, which must outlive the call.
std::span<const uint8_t> Bytes(std::string_view s) {
  return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

class Files : public test::DosTest {
 protected:
  uint16_t OpenOk(const std::string& name, uint8_t access) {
    uint16_t handle = 0;
    Status s = Open(name, access, handle);
    EXPECT_TRUE(s.ok()) << name << ": error " << s.ax;
    return handle;
  }
  // Reads in pieces of seven bytes, so a longer text also proves that the pointer moves on: twelve
  // bytes come as 7, 5 and then 0, which ends the loop. A failing read ends it too and looks like
  // the end of the file here.
  std::string ReadAll(uint16_t handle) {
    std::string text;
    uint8_t buffer[7];
    uint16_t count = 0;
    while (Read(handle, buffer, count).ok() && count > 0) {
      text.append(reinterpret_cast<char*>(buffer), count);
    }
    return text;
  }
};

TEST_F(Files, CreateWriteSeekReadClose) {
  uint16_t handle = 0, count = 0;
  ASSERT_TRUE(Create("DATA.BIN", 0, handle).ok());
  EXPECT_GE(handle, 5);  // 0-4 are the standard devices
  EXPECT_TRUE(Write(handle, Bytes("hello, world"), count).ok());
  EXPECT_EQ(count, 12);
  // A start value no seek below gives, so that a result left unset is noticed.
  uint32_t position = 99;
  EXPECT_TRUE(Seek(handle, SeekOrigin::kStart, 7, position).ok());
  EXPECT_EQ(position, 7u);
  EXPECT_EQ(ReadAll(handle), "world");
  // Reading to the end left the pointer at 12, and 12 - 5 is 7 again.
  EXPECT_TRUE(Seek(handle, SeekOrigin::kCurrent, -5, position).ok());
  EXPECT_EQ(position, 7u);
  EXPECT_TRUE(Seek(handle, SeekOrigin::kEnd, 0, position).ok());
  EXPECT_EQ(position, 12u);
  EXPECT_TRUE(Close(handle).ok());
  EXPECT_EQ(FileText("DATA.BIN"), "hello, world");
  // The first Close frees the handle, so a second one must find nothing behind it.
  EXPECT_EQ(Close(handle).error(), Error::kInvalidHandle);
}

TEST_F(Files, SeekToTheEndGivesTheSize) {
  // More than 65535 bytes, so the size fits only if the position keeps all its 32 bits.
  MakeFile("big.bin", std::string(70000, 'b'));
  MakeFile("empty.bin");
  uint16_t handle = OpenOk("BIG.BIN", kAccessRead);
  uint32_t position = 0;
  ASSERT_TRUE(Seek(handle, SeekOrigin::kEnd, 0, position).ok());
  EXPECT_EQ(position, 70000u);
  Close(handle);
  handle = OpenOk("EMPTY.BIN", kAccessRead);
  ASSERT_TRUE(Seek(handle, SeekOrigin::kEnd, 0, position).ok());
  EXPECT_EQ(position, 0u);
  Close(handle);
}

TEST_F(Files, PointerBeforeTheStartMovesButTransfersNothing) {
  MakeFile("f.bin", "abc");
  uint16_t handle = OpenOk("F.BIN", kAccessReadWrite);
  uint32_t position = 0;
  // Two before position 0 is reported as the unsigned 32-bit value, 2^32 - 2, and the seek itself
  // succeeds.
  ASSERT_TRUE(Seek(handle, SeekOrigin::kCurrent, -2, position).ok());
  EXPECT_EQ(position, 0xFFFFFFFEu);
  uint8_t buffer[4];
  // Not zero, so the check below shows that Read sets the count itself.
  uint16_t count = 9;
  EXPECT_TRUE(Read(handle, buffer, count).ok());
  EXPECT_EQ(count, 0);
  // The write must report success with a count of 0 and leave "abc" as it was, not put the byte at
  // the start.
  EXPECT_TRUE(Write(handle, Bytes("x"), count).ok());
  EXPECT_EQ(count, 0);
  Close(handle);
  EXPECT_EQ(FileText("f.bin"), "abc");
}

TEST_F(Files, WriteOfNoBytesCutsOrExtendsAtThePointer) {
  MakeFile("f.bin", "abcdef");
  uint16_t handle = OpenOk("F.BIN", kAccessWrite);
  uint32_t position = 0;
  uint16_t count = 0;
  // With the pointer at 2 the empty write cuts "abcdef" to "ab"; with the pointer at 4 it then
  // fills two zero bytes up to the new end. The host file is looked at while the handle is still
  // open, so the change may not wait for Close.
  Seek(handle, SeekOrigin::kStart, 2, position);
  EXPECT_TRUE(Write(handle, {}, count).ok());
  EXPECT_EQ(FileText("f.bin"), "ab");
  Seek(handle, SeekOrigin::kStart, 4, position);
  EXPECT_TRUE(Write(handle, {}, count).ok());
  // The length is given because the string would otherwise end at its first zero byte.
  EXPECT_EQ(FileText("f.bin"), std::string("ab\0\0", 4));
  Close(handle);
}

TEST_F(Files, AccessCodesAreKept) {
  MakeFile("f.txt", "text");
  uint8_t buffer[4];
  uint16_t count = 0;
  uint16_t reading = OpenOk("F.TXT", kAccessRead);
  EXPECT_EQ(Write(reading, Bytes("x"), count).error(), Error::kAccessDenied);
  uint16_t writing = OpenOk("F.TXT", kAccessWrite);
  EXPECT_EQ(Read(writing, buffer, count).error(), Error::kAccessDenied);
  // Sharing and inheritance bits (4-7) do not change the access.
  uint16_t shared = OpenOk("F.TXT", 0x40 | kAccessRead);
  EXPECT_TRUE(Read(shared, buffer, count).ok());
  EXPECT_EQ(count, 4);
  for (uint16_t h : {reading, writing, shared}) EXPECT_TRUE(Close(h).ok());
  uint16_t handle = 0;
  // 3 and 7 lie in the access bits but name none of reading, writing or both, so the open fails
  // before any handle is given.
  EXPECT_EQ(Open("F.TXT", 3, handle).error(), Error::kInvalidAccess);
  EXPECT_EQ(Open("F.TXT", 7, handle).error(), Error::kInvalidAccess);
}

TEST_F(Files, InvalidHandles) {
  uint8_t buffer[1];
  uint16_t count = 0, info = 0, time = 0, date = 0;
  uint32_t position = 0;
  // Handles 7 and 19 are within the table but not open, while 20 is the first one past its end. 3
  // and 4 are kept from files, yet nothing is open behind them here.
  for (uint16_t h : std::initializer_list<uint16_t>{3, 4, 7, 19, 20, 0xFFFF}) {
    SCOPED_TRACE("handle " + std::to_string(h));
    EXPECT_EQ(Close(h).error(), Error::kInvalidHandle);
    EXPECT_EQ(Read(h, buffer, count).error(), Error::kInvalidHandle);
    EXPECT_EQ(Write(h, Bytes("x"), count).error(), Error::kInvalidHandle);
    EXPECT_EQ(Seek(h, SeekOrigin::kStart, 0, position).error(), Error::kInvalidHandle);
    EXPECT_EQ(GetDeviceInfo(h, info).error(), Error::kInvalidHandle);
    EXPECT_EQ(GetFileDateTime(h, time, date).error(), Error::kInvalidHandle);
    EXPECT_EQ(SetFileDateTime(h, time, date).error(), Error::kInvalidHandle);
  }
  MakeFile("f.txt");
  uint16_t handle = OpenOk("F.TXT", 0);
  // The handle is good, so the error can only come from the origin: 3 follows start, current and
  // end.
  EXPECT_EQ(Seek(handle, static_cast<SeekOrigin>(3), 0, position).error(), Error::kInvalidFunction);
  Close(handle);
}

TEST_F(Files, FifteenFilesAndNoMore) {
  MakeFile("f.txt");
  std::vector<uint16_t> handles;
  // Fifteen files from handle 5 on reach 5 + 14 = 19, the last one.
  for (int i = 0; i < 15; ++i) handles.push_back(OpenOk("F.TXT", 0));
  EXPECT_EQ(handles.front(), 5);
  EXPECT_EQ(handles.back(), 19);
  uint16_t handle = 0;
  EXPECT_EQ(Open("F.TXT", 0, handle).error(), Error::kTooManyOpenFiles);
  EXPECT_EQ(Create("G.TXT", 0, handle).error(), Error::kTooManyOpenFiles);
  // Create has to find a free handle before it touches the host, or a refused call would leave an
  // empty file behind.
  EXPECT_FALSE(Exists("G.TXT"));
  // A closed standard handle is the lowest free one, as DOS hands them out.
  EXPECT_TRUE(Close(kStdOut).ok());
  EXPECT_EQ(OpenOk("F.TXT", 0), kStdOut);
  for (uint16_t h : handles) Close(h);
}

// The host lets the superuser write whatever the permission bits say, so when the tests run as
// root these refusals must come from the DOS layer and not from a failing host call.
TEST_F(Files, ReadOnlyIsHonouredAlsoForTheSuperuser) {
  MakeFile("ro.txt", "keep");
  ASSERT_TRUE(SetAttributes("RO.TXT", kAttrReadOnly).ok());
  // The attribute shows on the host as all three write bits cleared, for owner, group and others.
  EXPECT_EQ(Mode("ro.txt") & 0222, 0u);
  uint16_t handle = 0, attributes = 0;
  EXPECT_TRUE(GetAttributes("RO.TXT", attributes).ok());
  EXPECT_TRUE(attributes & kAttrReadOnly);
  EXPECT_EQ(Open("RO.TXT", kAccessWrite, handle).error(), Error::kAccessDenied);
  EXPECT_EQ(Open("RO.TXT", kAccessReadWrite, handle).error(), Error::kAccessDenied);
  // Create empties a file that exists, so it has to be refused before that; reading "keep" below
  // shows the content survived.
  EXPECT_EQ(Create("RO.TXT", 0, handle).error(), Error::kAccessDenied);
  EXPECT_EQ(Delete("RO.TXT").error(), Error::kAccessDenied);
  handle = OpenOk("RO.TXT", kAccessRead);
  EXPECT_EQ(ReadAll(handle), "keep");
  Close(handle);
  // Renaming is allowed; clearing the attribute gives the write permission back.
  EXPECT_TRUE(Rename("RO.TXT", "RO2.TXT").ok());
  EXPECT_TRUE(SetAttributes("RO2.TXT", 0).ok());
  EXPECT_NE(Mode("RO2.TXT") & 0200, 0u);
  EXPECT_TRUE(Delete("RO2.TXT").ok());
  EXPECT_FALSE(Exists("RO2.TXT"));
}

// The attribute binds later opens, not the handle that Create itself returns; without that, a
// read-only file could not be filled by the program that makes it.
TEST_F(Files, CreateReadOnlyGivesAWritableHandle) {
  uint16_t handle = 0, count = 0;
  ASSERT_TRUE(Create("NEW.TXT", kAttrReadOnly, handle).ok());
  EXPECT_TRUE(Write(handle, Bytes("data"), count).ok());
  EXPECT_EQ(count, 4);
  Close(handle);
  EXPECT_EQ(FileText("NEW.TXT"), "data");
  EXPECT_EQ(Mode("NEW.TXT") & 0222, 0u);
}

TEST_F(Files, ConsoleOutput) {
  uint16_t count = 0;
  EXPECT_TRUE(Write(kStdOut, Bytes("A\xC4\xB3\r\n"), count).ok());
  EXPECT_EQ(count, 5);
  EXPECT_TRUE(Write(kStdErr, Bytes("err"), count).ok());
  EXPECT_EQ(host_.console, "A\xC4\xB3\r\nerr");  // code page 437 reaches the console as it is
}

// The count is in the program's bytes, not in those that reach the file: the first text is 10
// bytes in code page 437 and 17 in UTF-8, as its three line glyphs take three bytes and the
// accented letter two. A program that compares the count with what it asked for would otherwise
// see an error.
TEST_F(Files, RedirectedOutputBecomesUtf8) {
  int fd = ::open("out.txt", O_CREAT | O_WRONLY | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  // Slot 1 is the host descriptor behind DOS handle 1, so standard output now goes to the file
  // instead of the console text.
  host_.standard_handles[1] = fd;
  uint16_t count = 0;
  EXPECT_TRUE(Write(kStdOut, Bytes("\xDA\xC4\xBF caf\x82\r\n"), count).ok());
  EXPECT_EQ(count, 10);
  EXPECT_TRUE(Write(kStdOut, Bytes("plain\r\n"), count).ok());
  EXPECT_EQ(count, 7);
  EXPECT_TRUE(Write(kStdOut, Bytes("end \xB3\r\n"), count).ok());
  EXPECT_EQ(count, 7);
  ::close(fd);
  EXPECT_EQ(FileText("out.txt"),
            "\xE2\x94\x8C\xE2\x94\x80\xE2\x94\x90 caf\xC3\xA9\r\n"  // ┌─┐ café
            "plain\r\nend \xE2\x94\x82\r\n");                       // end │
}

TEST_F(Files, FullDiskGivesAShortCountWithoutCarry) {
  // This device opens normally but fails a write with ENOSPC, which gives a full disk without
  // filling one.
  int fd = ::open("/dev/full", O_WRONLY);
  ASSERT_GE(fd, 0);
  host_.standard_handles[1] = fd;
  // Must be overwritten with 0: the short count is the only sign of the full disk, since carry
  // stays clear.
  uint16_t count = 99;
  Status s = Write(kStdOut, Bytes("no room"), count);
  EXPECT_FALSE(s.carry);
  EXPECT_EQ(count, 0);
  ::close(fd);

  uint16_t handle = 0;
  ASSERT_TRUE(Create("F.TXT", 0, handle).ok());
  {
    // The block ends the fault's life before the quota case sets up its own, and the last Close
    // runs with neither.
    hostfs::FsFault full(hostfs::FsOp::kWrite, ENOSPC);
    s = Write(handle, Bytes("abc"), count);
  }
  EXPECT_FALSE(s.carry);
  EXPECT_EQ(count, 0);
  {
    hostfs::FsFault quota(hostfs::FsOp::kWrite, EDQUOT);
    s = Write(handle, Bytes("abc"), count);
  }
  EXPECT_FALSE(s.carry);
  EXPECT_EQ(count, 0);
  Close(handle);
}

TEST_F(Files, RedirectedStandardInputIsRead) {
  MakeFile("in.txt", "typed");
  int fd = ::open("in.txt", O_RDONLY);
  host_.standard_handles[0] = fd;
  uint8_t buffer[16];
  uint16_t count = 0;
  EXPECT_TRUE(Read(kStdIn, buffer, count).ok());
  // Five of the sixteen bytes asked for arrive. The buffer has no terminating zero, so the count
  // sets the length of the string.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), count), "typed");
  ::close(fd);
}

TEST_F(Files, ConsoleInputIsALineWithEcho) {
  // The low byte of each word is the character, 61h for a; the high byte is the key's scan code.
  for (uint16_t key : std::initializer_list<uint16_t>{0x1E61, 0x3062, 0x0E08, 0x2E63, 0x1C0D}) {
    host_.Press(key);  // a, b, Backspace, c, Enter
  }
  // One byte too small for the finished line, "ac" with CR and LF. The first read takes three
  // bytes and the second gets the waiting LF without a further key.
  uint8_t buffer[3];
  uint16_t count = 0;
  EXPECT_TRUE(Read(kStdIn, buffer, count).ok());
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), count), "ac\r");
  EXPECT_TRUE(Read(kStdIn, buffer, count).ok());
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), count), "\n");
  // The echo shows the b being rubbed out: back one, a space over it, back again. The LF is echoed
  // though only Enter was pressed.
  EXPECT_EQ(host_.console, "ab\b \bc\r\n");
}

TEST_F(Files, DeviceInformation) {
  MakeFile("f.txt");
  uint16_t info = 0;
  constexpr uint16_t kConsole = kDevIsDevice | kDevConsoleInput | kDevConsoleOutput;
  EXPECT_TRUE(GetDeviceInfo(kStdOut, info).ok());
  EXPECT_EQ(info, kConsole);

  int pipe_fds[2];
  ASSERT_EQ(::pipe(pipe_fds), 0);
  int file_fd = ::open("f.txt", O_RDONLY);
  // O_NOCTTY keeps the new terminal from becoming the test's own controlling terminal. Where no
  // terminal can be had the result is negative, and its check below is left out.
  int tty_fd = ::posix_openpt(O_RDWR | O_NOCTTY);
  host_.standard_handles[0] = pipe_fds[0];
  host_.standard_handles[1] = file_fd;
  host_.standard_handles[2] = tty_fd;
  EXPECT_TRUE(GetDeviceInfo(0, info).ok());
  EXPECT_EQ(info, kDevIsDevice);  // a pipe: a device, not the console
  EXPECT_TRUE(GetDeviceInfo(1, info).ok());
  EXPECT_EQ(info, 2);  // a disk file on drive C:
  if (tty_fd >= 0) {
    EXPECT_TRUE(GetDeviceInfo(2, info).ok());
    EXPECT_EQ(info, kConsole);  // a terminal is the console
  }
  uint16_t handle = OpenOk("F.TXT", 0);
  EXPECT_TRUE(GetDeviceInfo(handle, info).ok());
  EXPECT_EQ(info, 2);
  Close(handle);
  for (int fd : {pipe_fds[0], pipe_fds[1], file_fd, tty_fd}) {
    if (fd >= 0) ::close(fd);
  }
}

// The body of a program for RunOn: it writes a file, sets its date and ends without Close, so both
// the data and the pending date depend on the clean-up at program end. The year field counts from
// 1980, so 11 is 1991.
void LeaveFilesOpen() {
  uint16_t handle = 0, count = 0;
  Create("LEFT.TXT", 0, handle);
  Write(handle, Bytes("left"), count);
  SetFileDateTime(handle, 0, (11 << 9) | (3 << 5) | 15);  // 15 March 1991
  Terminate(7);
}

TEST_F(Files, ProgramEndClosesWhatIsOpen) {
  // RunOn hands back the exit code that Terminate was given.
  EXPECT_EQ(RunOn(machine_, LeaveFilesOpen), 7);
  EXPECT_EQ(FileText("LEFT.TXT"), "left");
  struct stat st {};
  ASSERT_EQ(::stat("LEFT.TXT", &st), 0);
  struct tm t {};
  localtime_r(&st.st_mtime, &t);
  // tm_year counts from 1900 and tm_mon from 0, so 91 and 2 are March 1991. A file that was closed
  // without its pending date would show today's.
  EXPECT_EQ(t.tm_year, 91);
  EXPECT_EQ(t.tm_mon, 2);
  EXPECT_EQ(t.tm_mday, 15);
  uint16_t handle = 0;
  ASSERT_TRUE(Open("LEFT.TXT", 0, handle).ok());
  EXPECT_EQ(handle, 5);  // the handles of the ended program are free again
  Close(handle);
}

}  // namespace
}  // namespace pc::dos
