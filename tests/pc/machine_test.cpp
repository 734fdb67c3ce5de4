// SPDX-License-Identifier: MIT
// The machine's take-over of the display and the end of a program run.
#include "pc/machine.h"

#include <gtest/gtest.h>

#include "pc/bios/video.h"
#include "pc/exit_status.h"
#include "tests/support/test_pc.h"

namespace pc {
namespace {

void PaintAndWait() {
  // Writing text alone shows nothing yet; the service call after it is where a refused take-over
  // ends the run.
  test::PutText(Machine::Current(), 1, 1, "PACKDESK");
  bios::SetCursorShape(6, 7);  // a service call: the screen is shown
  test::PutText(Machine::Current(), 2, 1, "never reached");
}

TEST(Machine, TooSmallTerminalEndsTheProgramWithOneMessage) {
  test::TestPc pc;
  pc.host.refuse_takeover = true;
  pc.machine.program_path = "/usr/bin/packdesk";
  EXPECT_EQ(pc.Run(&PaintAndWait), kTerminalTooSmallStatus);
  // The notice names the program by the last part of its path, without the directories.
  EXPECT_EQ(pc.host.notices, "packdesk: the terminal is too small for the 80x25 screen\n");
  EXPECT_FALSE(pc.machine.taken_over());
  EXPECT_EQ(pc.host.presents, 0);
  // The terminal is given back once even though it was never taken over.
  EXPECT_EQ(pc.host.leaves, 1);
}

void LinesOnly() {
  Machine::Current().ConsoleWrite("Syntax: ...\r\n");
}

TEST(Machine, RunEndsWithTheLastScreenShownAndTheTerminalGivenBack) {
  {
    test::TestPc pc;
    // The program makes no service call, so the one present counted below comes from the end of
    // the run.
    EXPECT_EQ(pc.Run([] { test::PutText(Machine::Current(), 1, 1, "x"); }), 0);
    EXPECT_TRUE(pc.host.taken_over) << "writing video memory takes the screen over at the end";
    EXPECT_EQ(pc.host.presents, 1);
    EXPECT_EQ(pc.host.leaves, 1);
  }
  {
    test::TestPc pc;
    EXPECT_EQ(pc.Run(&LinesOnly), 0);
    EXPECT_FALSE(pc.host.taken_over);
    EXPECT_EQ(pc.host.console, "Syntax: ...\r\n");
    EXPECT_EQ(pc.host.leaves, 1);
  }
  {
    test::TestPc pc;
    // Run lets the exception through to its caller, but only after leaving the terminal, so the
    // count can be checked afterwards.
    EXPECT_THROW(pc.Run([] {
      bios::SetCursorPosition(0, 5, 5);
      throw std::runtime_error("fault");
    }),
                 std::runtime_error);
    EXPECT_EQ(pc.host.leaves, 1) << "a fault gives the terminal back too";
  }
}

TEST(TestPc, ScreenPictureTypedKeysAndCommandTail) {
  test::TestPc pc(true);
  test::PutText(pc.machine, 2, 3, "\xD6\xC4\xB7", 0x0F);
  // Rows and columns count from 1: text at column 3 has two blanks before it, and column 4 holds
  // the middle byte, 0xC4. Trailing blanks are dropped, so the untouched row 1 is an empty string.
  EXPECT_EQ(test::ScreenPicture(pc.machine, 1, 2), (std::vector<std::string>{"", "  ╓─╖"}));
  EXPECT_EQ(test::CellAttribute(pc.machine, 2, 4), 0x0F);
  EXPECT_EQ(test::CellChar(pc.machine, 2, 4), 0xC4);
  EXPECT_EQ(test::RowAttributes(pc.machine, 2)[2], 0x0F);
  test::Type(pc.host, "yY\x1b");
  pc.machine.Housekeeping();
  // Each key word has the scan code in its high byte and the character in its low byte: y and Y
  // share 0x15 and differ in 0x79 and 0x59.
  EXPECT_EQ(test::WaitingKeys(pc.machine), (std::vector<uint16_t>{0x1579, 0x1559, 0x011B}));
  // Static, so that the lambda can write to it without a capture.
  static std::string tail;
  EXPECT_EQ(pc.Run([] { tail = Machine::Current().command_tail; }, " PROG /U"), 0);
  EXPECT_EQ(tail, " PROG /U");
}

}  // namespace
}  // namespace pc
