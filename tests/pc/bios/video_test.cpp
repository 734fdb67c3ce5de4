// SPDX-License-Identifier: MIT
// The BIOS video services over the emulated adapter, and when they take the terminal over.
#include "pc/bios/video.h"

#include <gtest/gtest.h>

#include <functional>

#include "pc/hw/bda.h"
#include "tests/support/test_pc.h"

namespace pc::bios {
namespace {

using test::ScreenPicture;
using test::TestPc;

// Rows 1 to 6 hold "000000000000" to "555555555555" in columns 1 to 12, attribute 07h.
void FillRows(Machine& m) {
  for (int row = 1; row <= 6; ++row) {
    // Row 1 gets '0' and row 6 gets '5': the digit is one less than the row.
    test::PutText(m, row, 1, std::string(12, static_cast<char>('0' + row - 1)));
  }
}

// Each case scrolls a fresh screen and compares all six rows, so cells outside the window are
// checked as well. For one line up, row 2 keeps its outer 1s and takes row 3's 2s between them:
// 11, eight 2s, 11. The window's freed bottom row becomes 44, eight dots, 44.
TEST(Video, ScrollAndClearMoveTheWindowAndBlankWhatIsFreedInTheAttribute) {
  struct Case {
    const char* what;
    std::function<void()> call;
    std::vector<std::string> picture;  // rows 1 to 6, columns 1 to 12
  };
  // The window is rows 2 to 5, columns 3 to 10 (0-based 1-4 and 2-9); freed cells become
  // blanks in attribute 1Eh, shown here as '.'.
  const Case cases[] = {
      {"up one line",
       [] { ScrollUp(1, 0x1E, 1, 2, 4, 9); },
       {"000000000000", "112222222211", "223333333322", "334444444433", "44........44",
        "555555555555"}},
      {"down two lines",
       [] { ScrollDown(2, 0x1E, 1, 2, 4, 9); },
       {"000000000000", "11........11", "22........22", "331111111133", "442222222244",
        "555555555555"}},
      {"up, 0 lines clears",
       [] { ScrollUp(0, 0x1E, 1, 2, 4, 9); },
       {"000000000000", "11........11", "22........22", "33........33", "44........44",
        "555555555555"}},
      {"down, 0 lines clears",
       [] { ScrollDown(0, 0x1E, 1, 2, 4, 9); },
       {"000000000000", "11........11", "22........22", "33........33", "44........44",
        "555555555555"}},
      {"more lines than the window has clears",
       [] { ScrollUp(9, 0x1E, 1, 2, 4, 9); },
       {"000000000000", "11........11", "22........22", "33........33", "44........44",
        "555555555555"}},
      {"a window of one cell",
       [] { ScrollDown(1, 0x1E, 0, 0, 0, 0); },
       {".00000000000", "111111111111", "222222222222", "333333333333", "444444444444",
        "555555555555"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestPc pc;
    FillRows(pc.machine);
    c.call();
    std::vector<std::string> picture;
    for (int row = 1; row <= 6; ++row) {
      std::string text = test::RowText(pc.machine, row).substr(0, 12);
      for (int col = 1; col <= 12; ++col) {
        // The attribute tells a freed cell from a kept one; a blank alone would not show which
        // colour it got.
        uint8_t attr = test::CellAttribute(pc.machine, row, col);
        if (attr == 0x1E) {
          // Checked before the dot replaces it: a freed cell that still held its digit would
          // otherwise look right.
          EXPECT_EQ(text[static_cast<size_t>(col - 1)], ' ');
          text[static_cast<size_t>(col - 1)] = '.';
        } else {
          EXPECT_EQ(attr, 0x07) << "row " << row << " col " << col;
        }
      }
      picture.push_back(text);
    }
    EXPECT_EQ(picture, c.picture);
  }
}

// Each call runs on a new machine that has not taken the terminal over. Clearing all 25 rows and
// 80 columns reaches the host as one console clear, and so does setting mode 3. The same rectangle
// scrolled by one line, or row 24 cleared alone, takes the screen over instead.
TEST(Video, OnlyAWholeScreenClearAndAHomedCursorLeaveALineTerminal) {
  struct Case {
    const char* what;
    std::function<void()> call;
    bool taken_over;
    int console_clears;
  };
  const Case cases[] = {
      {"clear the whole screen up", [] { ScrollUp(0, 0x07, 0, 0, 24, 79); }, false, 1},
      {"clear the whole screen down", [] { ScrollDown(0, 0x1F, 0, 0, 24, 79); }, false, 1},
      {"set text mode 3", [] { SetVideoMode(3); }, false, 1},
      {"home the cursor", [] { SetCursorPosition(0, 0, 0); }, false, 0},
      {"cursor on another page", [] { SetCursorPosition(1, 5, 5); }, false, 0},
      {"cursor shape", [] { SetCursorShape(0x20, 0); }, false, 0},
      {"read at the cursor", [] { ReadCharAndAttribute(0); }, false, 0},
      {"scroll the whole screen by one", [] { ScrollUp(1, 0x07, 0, 0, 24, 79); }, true, 0},
      {"clear a window", [] { ScrollUp(0, 0x07, 24, 0, 24, 79); }, true, 0},
      {"cursor elsewhere", [] { SetCursorPosition(0, 23, 0); }, true, 0},
      {"write video memory",
       [] {
         // No video service is called here: the text is put on the screen and Present shows it,
         // which is enough to take over.
         test::PutText(Machine::Current(), 1, 1, "x");
         Machine::Current().Present();
       },
       true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestPc pc;
    c.call();
    EXPECT_EQ(pc.machine.taken_over(), c.taken_over);
    // The machine and the host each report this state, and the two must agree.
    EXPECT_EQ(pc.host.taken_over, c.taken_over);
    EXPECT_EQ(pc.host.console_clears, c.console_clears);
  }
}

TEST(Video, TeletypeWrapsAtTheRowEndAndScrollsAtTheBottomInTheCursorCellsAttribute) {
  TestPc pc;
  pc.machine.TakeOver();
  // Gives the bottom row its own attribute, so the checks can tell whose attribute new text and a
  // new line take.
  test::PutText(pc.machine, 25, 1, std::string(80, ' '), 0x1F);
  // 0-based row 23, column 76 leaves room for four characters: ABCD ends that row and EFG starts
  // row 25 of the 1-based picture.
  SetCursorPosition(0, 23, 76);
  for (char c : std::string_view("ABCDEFG")) WriteTeletype(static_cast<uint8_t>(c));
  EXPECT_EQ(ScreenPicture(pc.machine, 24, 25),
            (std::vector<std::string>{std::string(76, ' ') + "ABCD", "EFG"}));
  EXPECT_EQ(test::Cursor(pc.machine), (test::CursorPlace{25, 4, true}));
  EXPECT_EQ(test::CellAttribute(pc.machine, 25, 1), 0x1F) << "characters keep the cell's attribute";

  for (char c : std::string_view("\r\nH\bI")) WriteTeletype(static_cast<uint8_t>(c));
  EXPECT_EQ(ScreenPicture(pc.machine, 23, 25),
            (std::vector<std::string>{std::string(76, ' ') + "ABCD", "EFG", "I"}));
  EXPECT_EQ(test::CellAttribute(pc.machine, 25, 80), 0x1F) << "the new line's attribute";
  EXPECT_EQ(test::Cursor(pc.machine), (test::CursorPlace{25, 2, true}));

  WriteTeletype(0x07);
  EXPECT_EQ(pc.host.bells, 1);
  EXPECT_EQ(test::Cursor(pc.machine), (test::CursorPlace{25, 2, true})) << "BEL does not move";
  // From column 2 the first backspace reaches column 1 and the other two stay there.
  for (int i = 0; i < 3; ++i) WriteTeletype('\b');
  EXPECT_EQ(test::Cursor(pc.machine), (test::CursorPlace{25, 1, true}));
}

TEST(Video, ConsoleOutputGoesToTheLineTerminalUntilTheScreenIsTakenOver) {
  TestPc pc;
  pc.machine.ConsoleWrite("usage line\r\n");
  EXPECT_EQ(pc.host.console, "usage line\r\n");
  // Text sent to the line terminal leaves the emulated screen blank.
  EXPECT_EQ(ScreenPicture(pc.machine, 1, 1), (std::vector<std::string>{""}));

  SetCursorPosition(0, 3, 0);  // takes the screen over
  pc.machine.ConsoleWrite("Can't access file\r\n");
  EXPECT_EQ(pc.host.console, "usage line\r\n");
  // Output starts at the cursor, 0-based row 3, which is row 4 here; CR LF then leaves the cursor
  // at row 5, column 1.
  EXPECT_EQ(ScreenPicture(pc.machine, 4, 4), (std::vector<std::string>{"Can't access file"}));
  EXPECT_EQ(test::Cursor(pc.machine), (test::CursorPlace{5, 1, true}));
}

TEST(Video, ReadAtTheCursorAndTheModeTellWhatTheAdapterHolds) {
  // Both adapters are tried because the mode number and the display segment differ between them.
  for (bool mono : {false, true}) {
    SCOPED_TRACE(mono ? "monochrome" : "colour");
    TestPc pc(mono);
    test::PutText(pc.machine, 3, 5, "\x82", 0x70);
    SetCursorPosition(0, 2, 4);
    // Attribute 70h is the high byte and character 82h the low one; the 1-based cell 3, 5 is
    // cursor position 2, 4.
    EXPECT_EQ(ReadCharAndAttribute(0), 0x7082);
    VideoModeInfo info = GetVideoMode();
    EXPECT_EQ(info.mode, mono ? 7 : 3);
    EXPECT_EQ(info.columns, 80);
    EXPECT_EQ(info.page, 0);
    EXPECT_EQ(pc.machine.DisplaySegment(), mono ? kMonoSegment : kColorSegment);
  }
}

}  // namespace
}  // namespace pc::bios
