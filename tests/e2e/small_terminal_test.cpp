// SPDX-License-Identifier: MIT
// PACKDESK on terminals smaller than its 80x25 screen: on 80x24, the size most terminal emulators
// open at, rows 1 to 24 show as on 80x25 and row 25 (the title line) is never drawn; a resize
// across 24 and 25 rows is followed; fewer rows or columns are refused before anything is done.
#include <gtest/gtest.h>

#include <memory>
#include <regex>

#include "session.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;

constexpr int kScreenRows = 25;
constexpr int kColumns = 80;
constexpr int kShortRows = kScreenRows - 1;
constexpr char kTitle[] = "PACKDESK, v 3.00";

// Whether two cells look the same to the user: on a blank only the background, underline and
// reverse video show (and with reverse video the foreground).
bool LookSame(const SeenCell& x, const SeenCell& y) {
  bool blank = x.text == " " || x.text.empty();
  if (x.text != y.text || x.background != y.background || x.reverse != y.reverse ||
      x.underline != y.underline) {
    return false;
  }
  if (blank) return !x.reverse || x.foreground == y.foreground;
  return x.foreground == y.foreground && x.blink == y.blink && x.bold == y.bold;
}

std::string Describe(const SeenCell& cell) {
  return "\"" + cell.text + "\" " + std::to_string(cell.foreground) + " on " +
         std::to_string(cell.background) + (cell.blink ? " blinking" : "") +
         (cell.bold ? " bold" : "") + (cell.reverse ? " reverse" : "") +
         (cell.underline ? " underlined" : "");
}

// The first cells of `rows` rows that look different on two terminals, from row `first_a` of one
// and `first_b` of the other; empty when every cell looks the same.
std::string Differences(const Terminal& a, int first_a, const Terminal& b, int first_b, int rows) {
  constexpr int kShown = 5;
  std::string differences;
  int found = 0;
  for (int i = 0; i < rows && found < kShown; ++i) {
    for (int column = 1; column <= kColumns && found < kShown; ++column) {
      SeenCell x = a.Cell(first_a + i, column), y = b.Cell(first_b + i, column);
      if (LookSame(x, y)) continue;
      ++found;
      differences += "row " + std::to_string(first_a + i) + " against " +
                     std::to_string(first_b + i) + ", column " + std::to_string(column) + ": " +
                     Describe(x) + " against " + Describe(y) + "\n";
    }
  }
  return differences;
}

// Whether the bytes ever place the cursor on row 25 (CUP with row 25).
bool AddressesRow25(const std::string& output) {
  static const std::regex kCup25("\x1b\\[25(;[0-9]+)?H");
  return std::regex_search(output, kCup25);
}

class SmallTerminal : public Session {
 protected:
  void Prog(const std::string& testdata) {
    work_.CopyIn(std::string(TESTDATA_DIR) + "/" + testdata, "PROG.EXE");
    SetModificationTime(work_.File("PROG.EXE"), TestStamp());
  }
  // Starts `packdesk prog` on a terminal of its own of the size.
  std::unique_ptr<Terminal> StartOn(int rows, int columns) {
    auto terminal = std::make_unique<Terminal>(rows, columns);
    terminal->Start({bin_ + "/packdesk", "prog"}, work_.path(), env_);
    return terminal;
  }
};

// The whole compression on 80x24 against the same on 80x25. At the end the program's cursor
// stands on row 24, the separator; the line end that gives the shell's prompt a row of its own
// scrolls the screen up by one, so the heading is the one row in the terminal's scrollback.
TEST_F(SmallTerminal, CompressingOn80x24ShowsRows1To24AsOn80x25) {
  Prog("RELOCS.EXE");
  Start("packdesk", {"prog"});
  ASSERT_EQ(Finish(), 0);
  const Terminal& tall = *term_;
  ASSERT_EQ(tall.Row(1), " COMPRESS PROG.EXE") << tall.Screen();
  EXPECT_NE(tall.output().find(kTitle), std::string::npos) << "drawn on 25 rows, blanked later";

  Prog("RELOCS.EXE");
  std::unique_ptr<Terminal> small = StartOn(kShortRows, kColumns);
  ASSERT_EQ(small->WaitExit(30s), 0) << small->Screen();
  EXPECT_EQ(small->ScrolledOff(), std::vector<std::string>{tall.Row(1)});
  EXPECT_EQ(Differences(*small, 1, tall, 2, kShortRows - 1), "") << small->Screen();
  EXPECT_EQ(small->Row(kShortRows), "");
  EXPECT_EQ(small->ShownCursorRow(), kShortRows) << "the program's cursor on row 24";
  EXPECT_EQ(small->ShownCursorColumn(), 1);
  EXPECT_TRUE(small->CursorVisible());
  EXPECT_EQ(small->CursorRow(), kShortRows);
  EXPECT_EQ(small->CursorColumn(), 1);
  EXPECT_EQ(small->output().find(kTitle), std::string::npos) << "row 25 was drawn";
  EXPECT_FALSE(AddressesRow25(small->output()));

  EXPECT_EQ(work_.Names(), std::vector<std::string>{"PROG.EXE"});
  EXPECT_EQ(Signature(work_.File("PROG.EXE")), "LZ91");
  EXPECT_EQ(ModificationTime(work_.File("PROG.EXE")), TestStamp());
}

// A question waits: on 24 rows its screen is the 25-row one without row 25; growing to 25 rows
// brings the title line, shrinking back takes it away again, and the answer ends the run as on
// 25 rows. The 25-row run works in the session's directory, the 24-row one in another.
TEST_F(SmallTerminal, AWaitingQuestionFollowsTheTerminalAcross24And25Rows) {
  constexpr int kQuestionRow = 16;
  constexpr int kAnswerColumn = 50;
  Prog("OVERLAY.EXE");
  const std::string before = work_.Read("PROG.EXE");
  Start("packdesk", {"prog"});
  ASSERT_TRUE(Await("Should I stop? (Y/N):"));
  ASSERT_TRUE(term_->WaitForCursor(kQuestionRow, kAnswerColumn, 5s)) << term_->Screen();
  const Terminal& tall = *term_;
  EXPECT_EQ(tall.Row(kScreenRows), "                               PACKDESK, v 3.00");

  tools_.CopyIn(std::string(TESTDATA_DIR) + "/OVERLAY.EXE", "PROG.EXE");
  auto small = std::make_unique<Terminal>(kShortRows, kColumns);
  small->Start({bin_ + "/packdesk", "prog"}, tools_.path(), env_);
  ASSERT_TRUE(small->WaitFor("Should I stop? (Y/N):", 15s)) << small->Screen();
  ASSERT_TRUE(small->WaitForCursor(kQuestionRow, kAnswerColumn, 5s)) << small->Screen();
  EXPECT_EQ(Differences(*small, 1, tall, 1, kShortRows), "") << small->Screen();
  EXPECT_EQ(small->output().find(kTitle), std::string::npos);

  small->Resize(kScreenRows, kColumns);
  ASSERT_TRUE(small->WaitFor(kTitle, 5s)) << "grown to 25 rows\n" << small->Screen();
  EXPECT_EQ(Differences(*small, 1, tall, 1, kScreenRows), "") << small->Screen();

  small->Resize(kShortRows, kColumns);
  const size_t scrolled = small->ScrolledOff().size();  // by the emulator's own resizing
  const size_t drawn = small->output().size();
  small->Type("\x1b");
  ASSERT_EQ(small->WaitExit(30s), 0) << small->Screen();
  EXPECT_FALSE(AddressesRow25(small->output().substr(drawn))) << "after shrinking back";
  term_->Type("\x1b");
  ASSERT_EQ(Finish(), 0);
  ASSERT_EQ(tall.Row(kQuestionRow),
            "                       ║  Should I stop? (Y/N):   QUIT                    ║");
  EXPECT_EQ(small->ScrolledOff().size(), scrolled + 1) << "the prompt's line end";
  EXPECT_EQ(small->ScrolledOff().back(), tall.Row(1));
  EXPECT_EQ(Differences(*small, 1, tall, 2, kShortRows - 1), "") << small->Screen();
  EXPECT_EQ(work_.Read("PROG.EXE"), before);
  EXPECT_EQ(tools_.Read("PROG.EXE"), before);
}

// On a terminal of fewer than 80 columns or 24 rows PACKDESK says so in one line and does
// nothing else.
TEST_F(SmallTerminal, FewerThan80ColumnsOr24RowsAreRefused) {
  struct Size {
    int rows, columns;
  };
  for (Size size : {Size{kShortRows - 1, kColumns}, Size{kScreenRows, kColumns - 1}}) {
    SCOPED_TRACE(std::to_string(size.columns) + "x" + std::to_string(size.rows));
    Prog("RELOCS.EXE");
    const std::string before = work_.Read("PROG.EXE");
    std::unique_ptr<Terminal> t = StartOn(size.rows, size.columns);
    EXPECT_EQ(t->WaitExit(30s), 10);
    EXPECT_EQ(t->output(), "packdesk: the terminal has " + std::to_string(size.columns) +
                               " columns and " + std::to_string(size.rows) +
                               " rows; the screen needs 80 columns and 24 rows\r\n");
    EXPECT_EQ(work_.Names(), std::vector<std::string>{"PROG.EXE"});
    EXPECT_EQ(work_.Read("PROG.EXE"), before);
    EXPECT_EQ(ModificationTime(work_.File("PROG.EXE")), TestStamp());
  }
}

}  // namespace
}  // namespace e2e
