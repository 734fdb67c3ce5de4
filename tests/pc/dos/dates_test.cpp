// SPDX-License-Identifier: MIT
// A file's date and time (functions 5700h and 5701h) against the host modification time, in
// local time; a date set on a handle reaches the file when the handle is closed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <ctime>
#include <string>

#include "dos_fixture.h"
#include "pc/dos/files.h"
#include "pc/hostfs/dos_time.h"

namespace pc::dos {
namespace {

struct Moment {
  int year, month, day, hour, minute, second;
};

time_t LocalTime(const Moment& m) {
  struct tm t {};
  t.tm_year = m.year - 1900;
  t.tm_mon = m.month - 1;
  t.tm_mday = m.day;
  t.tm_hour = m.hour;
  t.tm_min = m.minute;
  t.tm_sec = m.second;
  t.tm_isdst = -1;
  return mktime(&t);
}

void SetModified(const std::string& path, time_t when) {
  struct timespec times[2] = {{when, 0}, {when, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

struct tm Modified(const std::string& path) {
  struct stat st {};
  ::stat(path.c_str(), &st);
  struct tm t {};
  localtime_r(&st.st_mtime, &t);
  return t;
}

struct DateCase {
  const char* what;
  Moment moment;
  uint16_t time, date;  // DOS's words for it
  int stored_second;    // DOS keeps seconds in steps of two
};

const DateCase kDates[] = {
    {"15 March 1991 14:07:33",
     {1991, 3, 15, 14, 7, 33},
     (14 << 11) | (7 << 5) | 16,
     (11 << 9) | (3 << 5) | 15,
     32},
    {"2 January 2001 09:30:00",
     {2001, 1, 2, 9, 30, 0},
     (9 << 11) | (30 << 5) | 0,
     (21 << 9) | (1 << 5) | 2,
     0},
    {"31 December 2045 23:59:58",
     {2045, 12, 31, 23, 59, 58},
     (23 << 11) | (59 << 5) | 29,
     (65 << 9) | (12 << 5) | 31,
     58},
};

class Dates : public test::DosTest {};

TEST_F(Dates, ReadFromTheHostModificationTime) {
  for (const DateCase& c : kDates) {
    SCOPED_TRACE(c.what);
    MakeFile("f.bin", "x");
    SetModified("f.bin", LocalTime(c.moment));
    uint16_t handle = 0, time = 0, date = 0;
    ASSERT_TRUE(Open("F.BIN", 0, handle).ok());
    EXPECT_TRUE(GetFileDateTime(handle, time, date).ok());
    EXPECT_EQ(time, c.time);
    EXPECT_EQ(date, c.date);
    Close(handle);
  }
}

TEST_F(Dates, WrittenWhenTheHandleIsClosedAlsoAfterReading) {
  for (const DateCase& c : kDates) {
    SCOPED_TRACE(c.what);
    MakeFile("f.bin", "x");
    SetModified("f.bin", LocalTime({2010, 6, 1, 12, 0, 0}));
    uint16_t handle = 0, time = 0, date = 0;
    ASSERT_TRUE(Open("F.BIN", kAccessRead, handle).ok());
    ASSERT_TRUE(SetFileDateTime(handle, c.time, c.date).ok());
    EXPECT_EQ(Modified("f.bin").tm_year, 110);              // not yet
    EXPECT_TRUE(GetFileDateTime(handle, time, date).ok());  // the handle has it already
    EXPECT_EQ(time, c.time);
    EXPECT_EQ(date, c.date);
    ASSERT_TRUE(Close(handle).ok());
    struct tm t = Modified("f.bin");
    EXPECT_EQ(t.tm_year + 1900, c.moment.year);
    EXPECT_EQ(t.tm_mon + 1, c.moment.month);
    EXPECT_EQ(t.tm_mday, c.moment.day);
    EXPECT_EQ(t.tm_hour, c.moment.hour);
    EXPECT_EQ(t.tm_min, c.moment.minute);
    EXPECT_EQ(t.tm_sec, c.stored_second);
  }
}

TEST_F(Dates, WritingAfterTheDateKeepsTheDate) {
  uint16_t handle = 0, count = 0;
  const DateCase& c = kDates[0];
  ASSERT_TRUE(Create("F.BIN", 0, handle).ok());
  ASSERT_TRUE(SetFileDateTime(handle, c.time, c.date).ok());
  uint8_t data[] = {1, 2, 3};
  ASSERT_TRUE(Write(handle, data, count).ok());
  ASSERT_TRUE(Close(handle).ok());
  EXPECT_EQ(Modified("F.BIN").tm_year, 91);
}

TEST(DosStamps, OutsideDosYearsBecomeTheNearestDosMoment) {
  hostfs::DosStamp early = hostfs::ToDosStamp(LocalTime({1975, 5, 5, 5, 5, 5}));
  EXPECT_EQ(early.date, (0 << 9) | (1 << 5) | 1);
  EXPECT_EQ(early.time, 0);
  hostfs::DosStamp late = hostfs::ToDosStamp(LocalTime({2110, 1, 1, 0, 0, 0}));
  EXPECT_EQ(late.date, (127 << 9) | (12 << 5) | 31);
}

time_t ModifiedTime(const std::string& path) {
  struct stat st {};
  ::stat(path.c_str(), &st);
  return st.st_mtime;
}

// Reads the stamp of `from` and sets it on `to`, as a program that copies a file's date does.
void CopyStamp(const std::string& from, const std::string& to) {
  uint16_t in = 0, out = 0, time = 0, date = 0;
  ASSERT_TRUE(Open(from, kAccessRead, in).ok());
  ASSERT_TRUE(GetFileDateTime(in, time, date).ok());
  ASSERT_TRUE(Close(in).ok());
  ASSERT_TRUE(Open(to, kAccessRead, out).ok());
  ASSERT_TRUE(SetFileDateTime(out, time, date).ok());
  ASSERT_TRUE(Close(out).ok());
}

// A host time DOS cannot hold is read clamped; the clamped stamp given back, to the same file or
// to a copy of it, brings back the host time behind it.
TEST_F(Dates, ClampedStampGivenBackKeepsTheHostTime) {
  for (const Moment& m : {Moment{1975, 5, 5, 5, 5, 5}, Moment{2110, 1, 1, 12, 0, 0}}) {
    SCOPED_TRACE(m.year);
    const time_t when = LocalTime(m);
    MakeFile("old.bin", "x");
    MakeFile("copy.bin", "x");
    SetModified("old.bin", when);
    SetModified("copy.bin", LocalTime({2010, 6, 1, 12, 0, 0}));
    CopyStamp("OLD.BIN", "OLD.BIN");
    EXPECT_EQ(ModifiedTime("old.bin"), when);
    CopyStamp("OLD.BIN", "COPY.BIN");
    EXPECT_EQ(ModifiedTime("copy.bin"), when);
  }
}

// A clamped stamp that no read in the run gave is DOS's own moment, 1 January 1980 here.
TEST_F(Dates, ClampedStampNotReadIsTheDosMoment) {
  MakeFile("f.bin", "x");
  SetModified("f.bin", LocalTime({2010, 6, 1, 12, 0, 0}));
  uint16_t handle = 0;
  ASSERT_TRUE(Open("F.BIN", kAccessRead, handle).ok());
  ASSERT_TRUE(SetFileDateTime(handle, 0, (1 << 5) | 1).ok());
  ASSERT_TRUE(Close(handle).ok());
  EXPECT_EQ(ModifiedTime("f.bin"), LocalTime({1980, 1, 1, 0, 0, 0}));
}

}  // namespace
}  // namespace pc::dos
