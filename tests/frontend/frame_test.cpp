// SPDX-License-Identifier: MIT
// The closing sequence: the file's date and time given back, row 25 blanked, the cursor on row 24,
// and the one waiting key it takes away.
#include <gtest/gtest.h>

#include "packdesk_fixture.h"

namespace packdesk {
namespace {

using test::Child;
using test::GainLine;
using test::kAlreadyCompressedLine;
using test::kKeyA;
using test::kKeyF1;
using test::kKeySpace;
using test::SizeLine;

using ClosingTest = test::PackdeskTest;

TEST_F(ClosingTest, CompressedFileGetsTheOldDateAndTime) {
  WriteFile("PROG.EXE", "MZ uncompressed");
  SetStamp("PROG.EXE", 1991, 3, 15, 14, 7, 32);
  Children({Child{.lines = {SizeLine("15", "12"), GainLine("3", "(20%)")},
                  .act = [this] { WriteFile("PROG.EXE", "MZ small"); }}});
  EXPECT_EQ(Run(" PROG"), 0);
  EXPECT_EQ(ReadFile("PROG.EXE"), "MZ small");
  EXPECT_EQ(Stamp("PROG.EXE"), "1991-03-15 14:07:32");
  EXPECT_EQ(Text(17, 27, 34), " File given original date and time");
  EXPECT_EQ(Row(25), std::string(80, ' '));
  EXPECT_EQ(Attr(25, 80), 7);
  pc::ScreenState screen = machine().Screen();
  EXPECT_EQ(screen.cursor_row, 23);
  EXPECT_EQ(screen.cursor_col, 0);
  EXPECT_TRUE(screen.cursor_visible);
  EXPECT_EQ(screen.cursor_start, 6);
  EXPECT_EQ(screen.cursor_end, 7);
}

TEST_F(ClosingTest, DateIsRestoredAlsoWhenCompressionDidNotPay) {
  WriteFile("PROG.EXE", "MZ");
  SetStamp("PROG.EXE", 2001, 1, 2, 0, 0, 0);
  Children(
      {Child{.lines = {test::kNotWorthItLine}, .act = [this] { WriteFile("PROG.EXE", "MZ2"); }}});
  EXPECT_EQ(Run(" PROG"), 3);
  EXPECT_EQ(Stamp("PROG.EXE"), "2001-01-02 00:00:00");
}

TEST_F(ClosingTest, DateIsRestoredAfterTheCompressorRefused) {
  WriteFile("PROG.EXE", "MZ");
  SetStamp("PROG.EXE", 1995, 6, 30, 23, 59, 58);
  Children({Child{.lines = {kAlreadyCompressedLine},
                  .act = [this] { SetStamp("PROG.EXE", 2020, 1, 1, 1, 1, 2); }}});
  EXPECT_EQ(Run(" PROG"), 2);
  EXPECT_EQ(Stamp("PROG.EXE"), "1995-06-30 23:59:58");
}

struct HostTimeCase {
  std::string name;
  Child compressor;
  int status;
};

// A file dated before 1980 or after 2107, which DOS cannot hold, keeps its own date and time: on
// a run the compressor refused, and on the compressed file, whose summary says so.
TEST_F(ClosingTest, DateOutsideDosYearsIsGivenBackWhole) {
  const std::vector<HostTimeCase> cases = {
      {"refused", Child{.lines = {kAlreadyCompressedLine}}, 2},
      {"compressed",
       Child{.lines = {SizeLine("15", "12"), GainLine("3", "(20%)")},
             .act = [this] { WriteFile("PROG.EXE", "MZ small"); }},
       0},
  };
  for (int year : {1975, 2110}) {
    for (const HostTimeCase& c : cases) {
      SCOPED_TRACE(std::to_string(year) + " " + c.name);
      Fresh();
      WriteFile("PROG.EXE", "MZ uncompressed");
      SetStamp("PROG.EXE", year, 6, 1, 10, 11, 13);
      Children({c.compressor});
      EXPECT_EQ(Run(" PROG"), c.status);
      EXPECT_EQ(Stamp("PROG.EXE"), std::to_string(year) + "-06-01 10:11:13");
      if (c.status == 0) {
        EXPECT_EQ(Text(17, 27, 34), " File given original date and time");
      }
    }
  }
}

struct LeftOverCase {
  int reads;                        // keys the compressor reads of the two stuffed ones
  std::vector<uint16_t> typed;      // keys typed while it ran
  std::vector<uint16_t> remaining;  // what is still waiting when the program has ended
};

TEST_F(ClosingTest, OneKeyAfterTheRunAndOneAtTheEndAreTakenAway) {
  const std::vector<LeftOverCase> cases = {
      {0, {}, {}},
      {2, {}, {}},
      {1, {}, {}},
      {0, {kKeyA}, {kKeyA}},
      {2, {kKeyA, kKeySpace}, {}},
      {2, {kKeyA, kKeySpace, kKeyF1}, {kKeyF1}},
      {2, {kKeyA}, {}},
  };
  for (const LeftOverCase& c : cases) {
    SCOPED_TRACE("reads " + std::to_string(c.reads) + ", typed " + std::to_string(c.typed.size()));
    Fresh();
    WriteFile("PROG.EXE", "MZ");
    Children({Child{.reads = c.reads, .typed = c.typed}});
    Run(" PROG");
    EXPECT_EQ(WaitingKeys(), c.remaining);
  }
}

}  // namespace
}  // namespace packdesk
