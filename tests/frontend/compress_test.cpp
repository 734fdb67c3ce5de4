// SPDX-License-Identifier: MIT
// The compression summary: its rows as literal text, the alignment step and the failure line.
#include <gtest/gtest.h>

#include "packdesk_fixture.h"

namespace packdesk {
namespace {

using test::Child;
using test::GainLine;
using test::kNotWorthItLine;
using test::Pad;
using test::SizeLine;

using SummaryTest = test::PackdeskTest;

// The message box as it stands on rows 9 to 19, columns 24 to 75 (frame: code page 437 ╓ ╖ ╙ ╜
// ─ ║), with the inside given as text from column 25.
std::vector<std::string> Box(const std::vector<std::string>& inside) {
  // Gives 11 rows of 52 characters: a top edge, nine inside rows of 50 between side bars, and a
  // bottom edge.
  std::vector<std::string> box;
  box.push_back("\xD6" + std::string(50, '\xC4') + "\xB7");
  // Runs to nine whatever the caller passes: missing rows become blank, so a case may leave off
  // trailing empty rows, and entries past the ninth are ignored.
  for (size_t i = 0; i < 9; ++i) {
    const std::string line = Pad(i < inside.size() ? inside[i] : "", 50);
    box.push_back("\xBA" + line + "\xBA");
  }
  box.push_back("\xD3" + std::string(50, '\xC4') + "\xBD");
  return box;
}

struct SummaryCase {
  std::string name;
  std::vector<std::string> lines;   // the compressor's report from row 4 on
  std::vector<std::string> inside;  // rows 10 to 18 from column 25
  int status;
};

// The after size and the reduction are right-justified to the length of the before size. With
// 123456 above it, 98765 gets one blank in front. With 999, the longer 1000 is kept whole and -1
// gets one blank. With an empty before size nothing is added.
TEST_F(SummaryTest, RowsAfterTheAlignmentStep) {
  // The reduction is taken from the gain line and not worked out: 4000 and 3000 without that line
  // give 0, not 1000. Missing sizes end in status 7. When compression did not pay, the status is
  // 3, and the failure line on row 18 takes the place of the date line on row 17.
  const std::vector<SummaryCase> cases = {
      {"six-digit before size",
       {SizeLine("123456", "98765"), GainLine("24691", "(20%)")},
       {"   SUMMARY:  PROG.EXE ", "", "", "   Before compression:  123456 bytes",
        "    After compression:   98765 bytes", "       Size reduction:   24691 bytes (20%)", "",
        "   File given original date and time"},
       0},
      {"no gain line",
       {SizeLine("4000", "3000")},
       {"   SUMMARY:  PROG.EXE ", "", "", "   Before compression:  4000 bytes",
        "    After compression:  3000 bytes", "       Size reduction:     0 bytes ", "",
        "   File given original date and time"},
       0},
      {"no size line",
       {GainLine("12", "(1%)")},
       {"   SUMMARY:  PROG.EXE ", "", "", "   Before compression:   bytes",
        "    After compression:   bytes", "       Size reduction:  12 bytes (1%)", "",
        "   File given original date and time"},
       7},
      {"nothing at all",
       {},
       {"   SUMMARY:  PROG.EXE ", "", "", "   Before compression:   bytes",
        "    After compression:   bytes", "       Size reduction:  0 bytes ", "",
        "   File given original date and time"},
       7},
      {"after size longer than before size",
       {SizeLine("999", "1000"), GainLine("-1", "(0%)")},
       {"   SUMMARY:  PROG.EXE ", "", "", "   Before compression:  999 bytes",
        "    After compression:  1000 bytes", "       Size reduction:   -1 bytes (0%)", "",
        "   File given original date and time"},
       0},
      {"compression did not pay",
       {SizeLine("5000", "4990"), GainLine("10", "(0%)"), kNotWorthItLine},
       {"   SUMMARY:  PROG.EXE ", "", "", "   Before compression:  5000 bytes",
        "    After compression:  4990 bytes", "       Size reduction:    10 bytes (0%)", "", "",
        "           COMPRESSION WAS UNSUCCESSFUL. "},
       3},
  };
  for (const SummaryCase& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    WriteFile("PROG.EXE", "MZ");
    Children({Child{.lines = c.lines}});
    EXPECT_EQ(Run(" PROG"), c.status);
    std::vector<std::string> box = Box(c.inside);
    // Columns 24 to 75 take in the frame, so a value that pushed the right-hand bar out of place
    // would show up here.
    for (int row = 9; row <= 19; ++row) {
      EXPECT_EQ(Text(row, 24, 52), box[static_cast<size_t>(row - 9)]) << "row " << row;
    }
    // What the compressor wrote outside the box stays; the notice line writes nothing.
    for (size_t i = 0; i < c.lines.size(); ++i) {
      // Columns 1 to 20 lie left of the box, which starts at column 24. Padding and then cutting
      // brings short and long report lines to the same 20 characters.
      EXPECT_EQ(Text(4 + static_cast<int>(i), 1, 20), Pad(c.lines[i], 20).substr(0, 20));
    }
    EXPECT_EQ(Row(23), std::string(80, ' '));
    // With the row blank, the attribute is the one visible trace that the notice line was handled.
    EXPECT_EQ(Attr(23, 12), 11);
  }
}

TEST_F(SummaryTest, Attributes) {
  WriteFile("PROG.EXE", "MZ");
  // The not-worth-it line alone is enough to bring up the failure line whose attributes are read
  // below.
  Children({Child{.lines = {kNotWorthItLine}}});
  Run(" PROG");
  EXPECT_EQ(Attr(9, 24), 12);  // frame
  EXPECT_EQ(Attr(19, 75), 12);
  EXPECT_EQ(Attr(10, 25), 7);   // inside
  EXPECT_EQ(Attr(10, 27), 79);  // heading
  // The heading runs from column 27 to 46: 20 characters, counting the blank at each end.
  EXPECT_EQ(Attr(10, 46), 79);
  EXPECT_EQ(Attr(13, 27), 12);  // lines
  EXPECT_EQ(Attr(15, 27), 12);
  EXPECT_EQ(Attr(18, 35), 79 + 128);  // the blinking failure line
  // The failure line is 31 characters with its outer blanks, so it covers columns 35 to 65; column
  // 34 must still have the plain inside attribute.
  EXPECT_EQ(Attr(18, 65), 79 + 128);
  EXPECT_EQ(Attr(18, 34), 7);
}

}  // namespace
}  // namespace packdesk
