// SPDX-License-Identifier: MIT
// The launch convention: keys first, the command through the interpreter, the cursor on row 4,
// and the error reports when the command cannot be run.
#include <gtest/gtest.h>

#include "frontend/launch.h"
#include "frontend/program_state.h"
#include "packdesk_fixture.h"
#include "pc/program.h"

namespace packdesk {
namespace {

using test::Child;
using test::Pad;

using LaunchTest = test::PackdeskTest;

TEST_F(LaunchTest, CompressorFindsOAndEnterAndTheCursorOnRow4) {
  WriteFile("PROG.EXE", "MZ");
  host.Press(test::kKeyA);  // typed before the start: the stuffed keys replace it
  Children({Child{.reads = 3}});
  EXPECT_EQ(Run(" PROG"), 7);  // the stand-in compressor reports no sizes
  ASSERT_EQ(launched.size(), 1u);
  const test::Launched& run = launched[0];
  EXPECT_EQ(run.program, "\\COMMAND.COM");
  EXPECT_EQ(run.tail, "/C LZEXE PROG.EXE");
  EXPECT_EQ(run.keys_read, (std::vector<uint16_t>{test::kStuffedO, test::kStuffedEnter}));
  EXPECT_EQ(run.cursor_row, 4);
  EXPECT_EQ(run.cursor_col, 1);
  EXPECT_FALSE(run.cursor_visible);
  // The compression screen the compressor writes into.
  EXPECT_EQ(run.Row(1), Pad(" COMPRESS PROG.EXE ", 80));
  EXPECT_EQ(run.Attr(1, 1), 79);
  EXPECT_EQ(run.Attr(1, 20), 7);
  EXPECT_EQ(run.Row(2), std::string(80, '\xC4'));
  EXPECT_EQ(run.Row(24), std::string(80, '\xC4'));
  for (int row = 3; row <= 23; ++row) {
    EXPECT_EQ(run.Row(row), std::string(80, ' ')) << row;
    EXPECT_EQ(run.Attr(row, 40), 11) << row;
  }
  EXPECT_EQ(run.Text(25, 29, 22), "   PACKDESK, v 3.00   ");
}

TEST_F(LaunchTest, InterpreterComesFromComspec) {
  WriteFile("PROG.EXE", "MZ");
  machine().environment["COMSPEC"] = "C:\\DOS\\COMMAND.COM";
  Run(" PROG");
  ASSERT_EQ(launched.size(), 1u);
  EXPECT_EQ(launched[0].program, "C:\\DOS\\COMMAND.COM");
}

TEST_F(LaunchTest, InterpreterThatCannotBeStartedIsReported) {
  WriteFile("PROG.EXE", "MZ");
  SetStamp("PROG.EXE", 1992, 2, 29, 12, 0, 0);
  Children({Child{.refuse = pc::dos::Error::kFileNotFound}});
  EXPECT_EQ(Run(" PROG"), 4);
  const std::string report = " CAN'T START \\COMMAND.COM: DOS ERROR 2 (FILE NOT FOUND). ";
  EXPECT_EQ(Row(19), Pad(report, 80));
  EXPECT_EQ(Attr(19, 1), 79 + 128);
  EXPECT_EQ(Text(10, 27, 11), std::string(11, ' '));  // no summary
  EXPECT_EQ(Row(25), std::string(80, ' '));
  EXPECT_EQ(machine().Screen().cursor_row, 23);
  EXPECT_EQ(ReadFile("PROG.EXE"), "MZ");
  EXPECT_EQ(Stamp("PROG.EXE"), "1992-02-29 12:00:00");
}

// The command that the launch is given, made up: no host path is long enough to make one of
// that length.
std::string g_command;

void LaunchTheCommand() {
  ResetState();
  SetColourScheme();
  CommandText = g_command;
  Launch();
}

TEST_F(LaunchTest, CommandTextOfMoreThan8189CharactersIsNotRun) {
  for (size_t length : {8189u, 8190u}) {
    SCOPED_TRACE(length);
    Fresh();
    g_command = "LZEXE " + std::string(length - 6, 'A');
    int status = pc::RunOn(machine(), &LaunchTheCommand);
    if (length == 8189) {
      EXPECT_EQ(status, 0);
      ASSERT_EQ(launched.size(), 1u);
      EXPECT_EQ(launched[0].tail, "/C " + g_command);
    } else {
      EXPECT_EQ(status, 4);
      EXPECT_TRUE(launched.empty());
      EXPECT_EQ(Row(19), Pad(" CAN'T RUN LZEXE: THE COMMAND IS LONGER THAN 8189 CHARACTERS. ", 80));
    }
  }
}

}  // namespace
}  // namespace packdesk
