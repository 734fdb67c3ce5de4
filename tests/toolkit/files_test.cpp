// SPDX-License-Identifier: MIT
// File services on the emulated DOS: every outcome a result code, the critical-error vector as it
// was before each call, and DOS never asking the user anything.
#include "toolkit/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "pc/dos/files.h"
#include "pc/dos/interrupts.h"
#include "pc/hostfs/fs_faults.h"
#include "pc/machine.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/virtual_host.h"

namespace packdesk {
namespace {

namespace fs = std::filesystem;

// Calls the file services on an emulated machine and compares their result codes with what
// happened to real files in a scratch directory. Results are 0 for success, 256 plus the error
// number for a DOS error, and small codes for critical errors and refused arguments. Names are
// passed with a closing NUL. The fixture puts a sentinel in the critical-error vector before each
// test and checks it afterwards, so a test that changes the vector has to put the sentinel back.
constexpr uint8_t kCriticalErrorVector = 0x24;
constexpr int16_t kFileNotFound = 256 + 2;
constexpr int16_t kPathNotFound = 256 + 3;
constexpr int16_t kInvalidHandle = 256 + 6;
constexpr int16_t kNoMoreFiles = 256 + 18;
// 83 is the error DOS gives for a call whose critical error was answered with Fail.
constexpr int16_t kFailedOnCriticalError = 256 + 83;
// Critical errors come without the 256, so this 2 is distinct from the 256 + 2 of a missing file.
constexpr int16_t kDriveNotReady = 2;
// The disk's own code for write protection is 0, which as a result would read as success.
constexpr int16_t kWriteProtect = 255;

int g_sentinel_calls = 0;
// The program's own critical-error handler, in place before every call: the services put theirs
// in its place for the length of the call and put it back afterwards.
void SentinelHandler(pc::IsrRegs&) {
  ++g_sentinel_calls;
}

// Each test works in a fresh temporary directory, the current directory of drive C:.
class FilesTest : public testing::Test {
 protected:
  FilesTest() {
    g_sentinel_calls = 0;
    // The members are built before this body runs, so the machine is already there when the vector
    // is set.
    pc::dos::SetInterruptVector(kCriticalErrorVector, SentinelHandler);
  }
  ~FilesTest() override {
    // This body runs before the members are destroyed, so the vector can still be read and the
    // host's console still inspected.
    EXPECT_EQ(pc::dos::GetInterruptVector(kCriticalErrorVector), &SentinelHandler);
    EXPECT_EQ(g_sentinel_calls, 0);
    EXPECT_EQ(host_.console, "") << "DOS wrote to the console";
  }

  static void MakeFile(const std::string& name, size_t size) {
    // Opening for output truncates, so a file left by an earlier case starts over with exactly
    // `size` bytes.
    std::ofstream out(name, std::ios::binary);
    for (size_t i = 0; i < size; ++i) out.put(static_cast<char>(i % 251));
  }

  // Sets a host file's modification time to a local date and time.
  static void SetStamp(const std::string& name, int year, int month, int day, int hours,
                       int minutes, int seconds) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hours;
    t.tm_min = minutes;
    t.tm_sec = seconds;
    // Lets mktime decide whether daylight saving applies on that date, so that Stamp reads back
    // the same hour.
    t.tm_isdst = -1;
    timeval times[2] = {{std::mktime(&t), 0}, {std::mktime(&t), 0}};
    // A failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_EQ(utimes(name.c_str(), times), 0);
  }

  static std::tm Stamp(const std::string& name) {
    struct stat st {};
    EXPECT_EQ(stat(name.c_str(), &st), 0);
    std::tm t{};
    localtime_r(&st.st_mtime, &t);
    return t;
  }

  // Opens a file with mode 0 and the access byte; the handle, or -1 with the result code.
  static int16_t Open(const std::string& name, int16_t access, int16_t& result) {
    int16_t mode = 0, attributes = 0, handle = -1;
    // Appending the character keeps the NUL inside the string's length; in a literal it would end
    // the conversion to std::string.
    std::string dos_name = name + '\0';
    FileOpen(mode, dos_name, access, attributes, handle, result);
    return result == 0 ? handle : int16_t{-1};
  }
  static int16_t Close(int16_t handle) {
    // Closing goes through FileOpen as well: mode 0 with a name of no characters closes the handle
    // passed in.
    int16_t mode = 0, access = 0, attributes = 0, result = -1;
    std::string empty;
    FileOpen(mode, empty, access, attributes, handle, result);
    return result;
  }
  static uint32_t Position(int16_t handle) {
    uint32_t position = 0;
    // Moving by 0 from the current place reports the position without changing it.
    EXPECT_TRUE(
        pc::dos::Seek(static_cast<uint16_t>(handle), pc::dos::SeekOrigin::kCurrent, 0, position)
            .ok());
    return position;
  }

  pc::test::VirtualHost host_;
  pc::Machine machine_{host_};
  // The machine is there before the test enters its directory and after it leaves it.
  testsupport::ScratchDir scratch_;
  // Declared last and so destroyed first: the working directory is left before scratch_ removes
  // it.
  testsupport::InDirectory in_dir_{scratch_.path()};
};

// Follows one handle through open, close and a second close, then checks modes 1 to 3 by the
// position right after opening and the size the file has after closing.
TEST_F(FilesTest, FileOpenOpensCreatesAndCloses) {
  MakeFile("PROG.EXE", 10);
  int16_t result = -1;
  int16_t handle = Open("PROG.EXE", 0, result);
  EXPECT_EQ(result, 0);
  // Handles 0 to 4 are the standard devices DOS opens for a program, so files start at 5.
  EXPECT_GE(handle, 5);
  EXPECT_EQ(Position(handle), 0u);
  EXPECT_EQ(Close(handle), 0);
  EXPECT_EQ(Close(handle), kInvalidHandle) << "closed already";

  struct Case {
    int16_t mode, access;
    size_t size;
    uint32_t position;
  };
  // Mode 3 stands on the last byte: a file of 10 bytes gives position 9, while an empty one has no
  // last byte and stays at 0.
  const Case cases[] = {{2, 2, 10, 0}, {3, 2, 10, 9}, {3, 0, 0, 0}, {1, 0, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode);
    // The mode 1 case expects size 0 but starts with 10 bytes, so that truncation shows; the mode
    // 3 case with size 0 has to start empty.
    MakeFile("PROG.EXE", c.size == 0 && c.mode != 1 ? 0 : 10);
    int16_t mode = c.mode, access = c.access, attributes = 0;
    handle = -1;
    std::string name = "PROG.EXE" + std::string(1, '\0');
    FileOpen(mode, name, access, attributes, handle, result);
    ASSERT_EQ(result, 0);
    EXPECT_EQ(Position(handle), c.position);
    EXPECT_EQ(Close(handle), 0);
    EXPECT_EQ(fs::file_size("PROG.EXE"), c.size) << "mode 1 truncates";
  }
}

TEST_F(FilesTest, FileOpenCreatesANewFile) {
  int16_t mode = 1, access = 0, attributes = 0, handle = -1, result = -1;
  std::string name = std::string("NEW.TMP") + '\0';
  FileOpen(mode, name, access, attributes, handle, result);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(Close(handle), 0);
  EXPECT_TRUE(fs::exists("NEW.TMP"));
}

TEST_F(FilesTest, FileOpenReportsEveryFailure) {
  MakeFile("PROG.EXE", 10);
  fs::create_directory("SUB");
  struct Case {
    int16_t mode;
    std::string name;
    int16_t result;
  };
  // Result 1 refuses an unknown mode. Modes 0 and 3 need an existing file, while mode 1 would
  // create one and so fails only for its directory or drive. Drives A: and B: have no disk, which
  // is a critical error, hence a code below 256.
  const Case cases[] = {
      {4, "PROG.EXE", 1},
      {-1, "PROG.EXE", 1},
      {0, "MISSING.EXE", kFileNotFound},
      {3, "MISSING.EXE", kFileNotFound},
      {0, "NODIR\\PROG.EXE", kPathNotFound},
      {1, "NODIR\\NEW.EXE", kPathNotFound},
      {0, "A:\\PROG.EXE", kDriveNotReady},
      {1, "B:NEW.EXE", kDriveNotReady},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " " << c.name);
    // -7 is no handle DOS hands out, so finding it unchanged shows that a failed FileOpen leaves
    // the argument alone.
    int16_t mode = c.mode, access = 0, attributes = 0, handle = -7, result = -1;
    std::string name = c.name + '\0';
    FileOpen(mode, name, access, attributes, handle, result);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(handle, -7) << "no handle without an open file";
  }
  // Nothing was left open: the next open gets the first free handle.
  int16_t result = -1;
  int16_t handle = Open("PROG.EXE", 0, result);
  EXPECT_EQ(handle, 5);
  EXPECT_EQ(Close(handle), 0);
}

// Makes four services fail on the empty drive A:, once for each handler in the vector. After each
// call the vector must again hold what it held before, be that null or the program's handler.
TEST_F(FilesTest, CriticalErrorsNeverReachTheUser) {
  MakeFile("PROG.EXE", 10);
  // Also with DOS's own handler in force, which would ask "Abort, Retry, Fail?".
  for (pc::IsrPtr before : {pc::IsrPtr{nullptr}, pc::IsrPtr{&SentinelHandler}}) {
    SCOPED_TRACE(before ? "program's handler" : "DOS's own handler");
    pc::dos::SetInterruptVector(kCriticalErrorVector, before);
    int16_t result = -1;
    Open("A:\\PROG.EXE", 0, result);
    EXPECT_EQ(result, kDriveNotReady);
    EXPECT_EQ(pc::dos::GetInterruptVector(kCriticalErrorVector), before);

    std::string name = std::string("A:\\PROG.EXE") + '\0';
    int16_t mode = 1, attributes = 0;
    FileAttrib(name, mode, attributes, result);
    EXPECT_EQ(result, kDriveNotReady);
    EXPECT_EQ(pc::dos::GetInterruptVector(kCriticalErrorVector), before);

    std::string spec = std::string("A:*.EXE") + '\0', found(13, ' ');
    attributes = 0x20;
    // mode carries over from the FileAttrib call; the 1 set there asks FileFind for the first
    // match.
    FileFind(spec, attributes, found, mode, result);
    EXPECT_EQ(result, kDriveNotReady);
    EXPECT_EQ(found, std::string(13, ' '));
    EXPECT_EQ(pc::dos::GetInterruptVector(kCriticalErrorVector), before);

    FileDelete(name, result);
    EXPECT_EQ(result, kDriveNotReady);
    EXPECT_EQ(pc::dos::GetInterruptVector(kCriticalErrorVector), before);
  }
  pc::dos::SetInterruptVector(kCriticalErrorVector, SentinelHandler);
  // Checked here because the fixture's destructor looks only at the console text, not at notices.
  EXPECT_EQ(host_.notices, "");
}

// A write-protected disk (a read-only host file system) is code 0: FileOpen tells it apart as
// 255, FileAttrib and FileDelete report the failed call's DOS error.
TEST_F(FilesTest, WriteProtectIs255OnlyWhereTheServiceTellsItApart) {
  MakeFile("PROG.EXE", 10);
  {
    // While this object lives, host operations of the given kind fail with the given error. The
    // braces end it before the next service is tried.
    pc::hostfs::FsFault read_only(pc::hostfs::FsOp::kOpen, EROFS);
    int16_t mode = 1, access = 0, attributes = 0, handle = -7, result = -1;
    std::string name = std::string("NEW.EXE") + '\0';
    FileOpen(mode, name, access, attributes, handle, result);
    EXPECT_EQ(result, kWriteProtect);
    EXPECT_EQ(handle, -7);
  }
  {
    pc::hostfs::FsFault read_only(pc::hostfs::FsOp::kRemove, EROFS);
    std::string name = std::string("PROG.EXE") + '\0';
    int16_t result = -1;
    FileDelete(name, result);
    // FileDelete passes on the error of the failed DOS call, 256 + 83, so the write protection
    // itself can't be told from this result.
    EXPECT_EQ(result, kFailedOnCriticalError);
  }
  {
    pc::hostfs::FsFault read_only(pc::hostfs::FsOp::kChange, EROFS);
    std::string name = std::string("PROG.EXE") + '\0';
    // Mode 2 sets attributes, and 0x01 is the read-only bit; setting it has to change the host
    // file, which is where the fault strikes.
    int16_t mode = 2, attributes = 0x01, result = -1;
    FileAttrib(name, mode, attributes, result);
    EXPECT_EQ(result, kFailedOnCriticalError);
  }
  EXPECT_TRUE(fs::exists("PROG.EXE"));
}

// The services on handles trap the disk's critical errors as well: a failing disk (EIO) is a
// general failure, 12; a missing medium is 2; a write-protected one 255.
TEST_F(FilesTest, ServicesOnHandlesTrapCriticalErrors) {
  enum class Service { kSize, kStampRead, kCloseAfterStamp, kOpenAtLastByte };
  struct Case {
    const char* name;
    Service service;
    pc::hostfs::FsOp op;
    int error;
    int16_t result;
  };
  const Case cases[] = {
      {"FileSize, failing disk", Service::kSize, pc::hostfs::FsOp::kStat, EIO, 12},
      {"FileSize, no medium", Service::kSize, pc::hostfs::FsOp::kStat, ENOMEDIUM, 2},
      {"FileSize, write-protected", Service::kSize, pc::hostfs::FsOp::kStat, EROFS, kWriteProtect},
      {"FileStamp, failing disk", Service::kStampRead, pc::hostfs::FsOp::kStat, EIO, 12},
      {"FileStamp, write-protected", Service::kStampRead, pc::hostfs::FsOp::kStat, EROFS,
       kWriteProtect},
      {"closing a restamped file, write-protected", Service::kCloseAfterStamp,
       pc::hostfs::FsOp::kChange, EROFS, kWriteProtect},
      {"closing a restamped file, failing disk", Service::kCloseAfterStamp,
       pc::hostfs::FsOp::kChange, EIO, 12},
      {"FileOpen mode 3, failing disk", Service::kOpenAtLastByte, pc::hostfs::FsOp::kStat, EIO, 12},
  };
  MakeFile("PROG.EXE", 100);
  pc::dos::SetInterruptVector(kCriticalErrorVector, nullptr);  // DOS's own would ask the user
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int16_t result = -1;
    int16_t handle = Open("PROG.EXE", 2, result);
    ASSERT_EQ(result, 0);
    std::string time = "  :  :  ", date = "  /  /  ";
    int32_t size = -1;
    int16_t mode = 0;
    if (c.service == Service::kCloseAfterStamp) {
      // The stamp is set before the fault exists and succeeds. The host file is changed when the
      // handle closes, so the error has to surface in the result of Close.
      time = "10:20:30";
      date = "04/05/93";
      mode = 2;
      FileStamp(handle, mode, time, date, result);
      ASSERT_EQ(result, 0);
    }
    {
      pc::hostfs::FsFault fault(c.op, c.error);
      switch (c.service) {
        case Service::kSize:
          FileSize(handle, size, result);
          EXPECT_EQ(size, -1);
          break;
        case Service::kStampRead:
          mode = 1;
          FileStamp(handle, mode, time, date, result);
          EXPECT_EQ(time, "  :  :  ");
          break;
        case Service::kCloseAfterStamp:
          result = Close(handle);
          break;
        case Service::kOpenAtLastByte: {
          int16_t open_mode = 3, access = 2, attributes = 0, second = -1;
          std::string name = std::string("PROG.EXE") + '\0';
          FileOpen(open_mode, name, access, attributes, second, result);
          // Closes the second handle if one was given out despite the failure, so that it doesn't
          // stay open into the next case.
          if (second >= 0) Close(second);
          break;
        }
      }
      // Shows that the service really met the fault; otherwise a matching result could have
      // another cause.
      EXPECT_GT(fault.hits(), 0);
    }
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(pc::dos::GetInterruptVector(kCriticalErrorVector), nullptr);
    // In the restamping case the handle was already passed to Close under the fault, so it isn't
    // closed again here.
    if (c.service != Service::kCloseAfterStamp) {
      EXPECT_EQ(Close(handle), 0);
    }
  }
  // The vector was null throughout the loop, and the fixture's destructor expects the sentinel.
  pc::dos::SetInterruptVector(kCriticalErrorVector, SentinelHandler);
}

TEST_F(FilesTest, FileSizeMeasuresAndRewinds) {
  // 70,000 is above 65,535, so this size is right only if more than 16 bits of it are returned.
  for (size_t size : {size_t{0}, size_t{1}, size_t{70'000}}) {
    SCOPED_TRACE(testing::Message() << size << " bytes");
    MakeFile("DATA.BIN", size);
    int16_t result = -1;
    int16_t handle = Open("DATA.BIN", 0, result);
    ASSERT_EQ(result, 0);
    uint32_t moved = 0;
    // Moves away from the start first, so that position 0 afterwards shows the rewind. For files
    // of 0 and 1 bytes 500 lies past the end, which a DOS seek allows.
    pc::dos::Seek(static_cast<uint16_t>(handle), pc::dos::SeekOrigin::kStart, 500, moved);
    int32_t measured = -1;
    FileSize(handle, measured, result);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(measured, static_cast<int32_t>(size));
    EXPECT_EQ(Position(handle), 0u);
    EXPECT_EQ(Close(handle), 0);
  }
  // Nothing has been opened under this number, so FileSize has to refuse it and leave `measured`
  // at -1.
  int16_t closed = 9, result = -1;
  int32_t measured = -1;
  FileSize(closed, measured, result);
  EXPECT_EQ(result, kInvalidHandle);
  EXPECT_EQ(measured, -1);
}

TEST_F(FilesTest, FileStampReadsAndWritesDatesWithYearsPast1999) {
  struct Case {
    int year, month, day, hours, minutes, seconds;
    std::string time, date;
  };
  // The year is two characters counted from 1900, and the tens run on past '9' in ASCII: 2001 is
  // 101, so '0' + 10 gives ':' and then '1'; 2045 is 145, so '0' + 14 gives '>' and then '5'. DOS
  // stores seconds in steps of two, so 33 reads back as 32 and 1 as 0.
  const Case cases[] = {
      {1991, 3, 15, 14, 7, 33, "14:07:32", "03/15/91"},
      {2001, 1, 2, 0, 0, 0, "00:00:00", "01/02/:1"},
      {2045, 6, 30, 23, 59, 58, "23:59:58", "06/30/>5"},
      {1980, 1, 1, 9, 5, 1, "09:05:00", "01/01/80"},
      {1999, 12, 31, 12, 30, 45, "12:30:44", "12/31/99"},
      {2000, 2, 29, 1, 2, 3, "01:02:02", "02/29/:0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.year << "-" << c.month << "-" << c.day << " " << c.hours
                                    << ":" << c.minutes << ":" << c.seconds);
    MakeFile("PROG.EXE", 10);
    SetStamp("PROG.EXE", c.year, c.month, c.day, c.hours, c.minutes, c.seconds);
    int16_t result = -1;
    int16_t handle = Open("PROG.EXE", 0, result);
    int16_t mode = 1;
    std::string time = "  :  :  ", date = "  /  /  ";
    FileStamp(handle, mode, time, date, result);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(time, c.time);
    EXPECT_EQ(date, c.date);
    EXPECT_EQ(Close(handle), 0);

    // The texts written back onto another file give it the same date and time.
    MakeFile("OTHER.EXE", 10);
    // A different date from every case, so the match further down can come only from FileStamp.
    SetStamp("OTHER.EXE", 1985, 7, 4, 8, 0, 0);
    handle = Open("OTHER.EXE", 2, result);
    mode = 2;
    FileStamp(handle, mode, time, date, result);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(time, c.time);
    EXPECT_EQ(Close(handle), 0);
    // Read after Close, because that is when the new stamp reaches the host file.
    std::tm t = Stamp("OTHER.EXE");
    EXPECT_EQ(t.tm_year + 1900, c.year);
    EXPECT_EQ(t.tm_mon + 1, c.month);
    EXPECT_EQ(t.tm_mday, c.day);
    EXPECT_EQ(t.tm_hour, c.hours);
    EXPECT_EQ(t.tm_min, c.minutes);
    // Integer division drops the odd second: 33 / 2 * 2 = 32.
    EXPECT_EQ(t.tm_sec, c.seconds / 2 * 2);
  }
}

TEST_F(FilesTest, FileStampTouchesOnlyTheNumbersOfItsTexts) {
  MakeFile("PROG.EXE", 10);
  SetStamp("PROG.EXE", 1991, 3, 15, 14, 7, 33);
  int16_t result = -1, mode = 1;
  int16_t handle = Open("PROG.EXE", 0, result);
  // The letters mark the places that receive digits: positions 0-1, 3-4 and 6-7. The separators
  // between them and whatever follows the eighth character must survive.
  std::string time = "ab#cd#efTAIL", date = "gh.ij.kl";
  FileStamp(handle, mode, time, date, result);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(time, "14#07#32TAIL");
  EXPECT_EQ(date, "03.15.91");
  EXPECT_EQ(Close(handle), 0);
}

TEST_F(FilesTest, FileStampRefusesShortTextsAndUnknownModes) {
  MakeFile("PROG.EXE", 10);
  SetStamp("PROG.EXE", 1991, 3, 15, 14, 7, 32);
  struct Case {
    int16_t mode;
    std::string time, date;
    int16_t result;
  };
  // Both texts need at least eight characters, and one of seven gives 2 whether reading or
  // writing. The cases with modes 0 and 3 use full-length texts, so their result 1 is due to the
  // mode alone.
  const Case cases[] = {
      {1, "  :  : ", "  /  /  ", 2},
      {1, "  :  :  ", "  /  / ", 2},
      {2, "10:00:0", "01/01/95", 2},
      {2, "10:00:00", "01/01/9", 2},
      {2, "", "", 2},
      {0, "10:00:00", "01/01/95", 1},
      {3, "10:00:00", "01/01/95", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "mode " << c.mode << " \"" << c.time << "\" \"" << c.date << "\"");
    int16_t result = -1;
    int16_t handle = Open("PROG.EXE", 2, result);
    int16_t mode = c.mode;
    std::string time = c.time, date = c.date;
    FileStamp(handle, mode, time, date, result);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(time, c.time);
    EXPECT_EQ(date, c.date);
    EXPECT_EQ(Close(handle), 0);
    // The refused writes carried hour 10 and years in the nineties other than 1991, so 1991 and 14
    // show that the file kept its stamp.
    std::tm t = Stamp("PROG.EXE");
    EXPECT_EQ(t.tm_year + 1900, 1991) << "nothing written";
    EXPECT_EQ(t.tm_hour, 14);
  }
  int16_t closed = 9, mode = 1, result = -1;
  std::string time = "  :  :  ", date = "  /  /  ";
  FileStamp(closed, mode, time, date, result);
  EXPECT_EQ(result, kInvalidHandle);
  EXPECT_EQ(time, "  :  :  ");
}

TEST_F(FilesTest, FileAttribReadsAndSetsAttributes) {
  MakeFile("PROG.EXE", 10);
  std::string name = std::string("PROG.EXE") + '\0';
  int16_t mode = 2, attributes = 0x01, result = -1;
  FileAttrib(name, mode, attributes, result);
  EXPECT_EQ(result, 0);
  mode = 1;
  // Starts with every bit set, so the check for clear upper bits shows that the whole value was
  // written, not just its low byte.
  attributes = -1;
  FileAttrib(name, mode, attributes, result);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(attributes & 0x01, 0x01);
  EXPECT_EQ(attributes & ~0xFF, 0);

  mode = 2;
  attributes = 0x00;
  FileAttrib(name, mode, attributes, result);
  EXPECT_EQ(result, 0);
  mode = 1;
  FileAttrib(name, mode, attributes, result);
  EXPECT_EQ(attributes & 0x01, 0);

  struct Case {
    std::string name;
    int16_t mode, result;
  };
  const Case cases[] = {{"MISSING.EXE", 1, kFileNotFound},
                        {"NODIR\\PROG.EXE", 1, kPathNotFound},
                        {"MISSING.EXE", 2, kFileNotFound},
                        {"PROG.EXE", 3, 1},
                        {"PROG.EXE", 0, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " " << c.name);
    name = c.name + '\0';
    mode = c.mode;
    // Starts from a value that must come back unchanged, since a call that fails or is refused
    // writes no attributes.
    attributes = 0x21;
    FileAttrib(name, mode, attributes, result);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(attributes, 0x21);
  }
}

// Repeats FileFind until it fails, mode 1 for the first match and 2 for the following ones. The
// last call must report that no files are left and keep the previous name in `found`.
TEST_F(FilesTest, FileFindWalksTheMatchesIntoTheFoundName) {
  MakeFile("ONE.EXE", 1);
  MakeFile("TWO.EXE", 2);
  MakeFile("THREE.COM", 3);
  std::string spec = std::string("*.EXE") + '\0';
  // Two characters longer than the 13 a name can take, so that a write beyond them would show in
  // the closing "##".
  std::string found(15, '#');
  int16_t attributes = 0x20, mode = 1, result = -1;
  std::set<std::string> names;
  for (;;) {
    std::string before = found;
    FileFind(spec, attributes, found, mode, result);
    if (result != 0) {
      EXPECT_EQ(found, before) << "nothing written on failure";
      break;
    }
    size_t end = found.find('\0');
    // An 8.3 name has at most 8 + 1 + 3 = 12 characters, so its NUL stands at index 12 or earlier.
    ASSERT_LT(end, 13u);
    // A set, because the order in which the matches arrive is not part of the test.
    names.insert(found.substr(0, end));
    EXPECT_EQ(found.substr(13), "##") << "only 13 characters receive the name";
    // 0x10 is the directory bit; the search asked for ordinary files.
    EXPECT_EQ(attributes & 0x10, 0);
    mode = 2;
    // Two names are expected; the limit ends the test if the search keeps finding new ones.
    ASSERT_LT(names.size(), 5u);
  }
  EXPECT_EQ(result, kNoMoreFiles);
  EXPECT_EQ(names, (std::set<std::string>{"ONE.EXE", "TWO.EXE"}));
}

TEST_F(FilesTest, FileFindIntoShortTextsAndUnknownModes) {
  MakeFile("LONGNAME.EXE", 1);
  std::string spec = std::string("LONGNAME.EXE") + '\0';
  std::string found = "abcde";
  int16_t attributes = 0x20, mode = 1, result = -1;
  FileFind(spec, attributes, found, mode, result);
  EXPECT_EQ(result, 0);
  // FileFind fills the five characters there are and doesn't lengthen the text, so neither the
  // rest of the name nor its NUL is stored.
  EXPECT_EQ(found, "LONGN");

  for (int16_t bad : {int16_t{0}, int16_t{3}}) {
    mode = bad;
    attributes = 0x20;
    found = std::string(13, ' ');
    FileFind(spec, attributes, found, mode, result);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(found, std::string(13, ' '));
  }

  spec = std::string("NOSUCH.EXE") + '\0';
  mode = 1;
  FileFind(spec, attributes, found, mode, result);
  // Accepts any DOS error, as a first search without a match isn't tied to one number here.
  EXPECT_GE(result, 256) << "a DOS error";
  spec = std::string("NODIR\\*.EXE") + '\0';
  FileFind(spec, attributes, found, mode, result);
  EXPECT_EQ(result, kPathNotFound);
}

TEST_F(FilesTest, FileDeleteRemovesTheFile) {
  MakeFile("PROG.OLZ", 10);
  struct Case {
    std::string name;
    int16_t result;
  };
  // The order matters: the first case deletes the file, and the second repeats the name to find it
  // gone.
  const Case cases[] = {{"PROG.OLZ", 0},
                        {"PROG.OLZ", kFileNotFound},
                        {"NODIR\\PROG.OLZ", kPathNotFound},
                        {"A:PROG.OLZ", kDriveNotReady}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string name = c.name + '\0';
    int16_t result = -1;
    FileDelete(name, result);
    EXPECT_EQ(result, c.result);
  }
  EXPECT_FALSE(fs::exists("PROG.OLZ"));
}

}  // namespace
}  // namespace packdesk
