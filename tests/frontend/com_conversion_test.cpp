// SPDX-License-Identifier: MIT
// The COM to EXE conversion, and the dialog for a COM file that already is an EXE file.
#include <gtest/gtest.h>

#include "frontend/program_state.h"
#include "packdesk_fixture.h"
#include "pc/dos/directory.h"

namespace packdesk {
namespace {

using test::Child;
using test::kKeyEsc;
using test::kKeyLowerY;
using test::kKeyY;
using test::PackdeskTest;
using test::Pad;
using test::Screenshot;

using ComTest = PackdeskTest;

// The length matters as well as the bytes: the summary row for the COM file's size is expected to
// read 4 bytes, so a longer program here needs a changed row there.
const std::string kComProgram = "\xB4\x4C\xCD\x21";  // 4 bytes
// The accents are code page 437 bytes: \x82 is é, \x85 is à and \x88 is ê. A hex escape swallows
// all hex digits behind it, so a letter from a to f straight after one would need a separate
// literal.
const std::string kRefusalLine = "PROG.COM semble d\x82j\x85 \x88tre un fichier EXE.";

// The converter: writes the EXE file it was asked for.
Child Converter(PackdeskTest* test, const std::string& exe = "PROG.EXE") {
  // The lambda holds the fixture as a bare pointer, so the child must not be run after the test
  // has ended; the file name is copied.
  return Child{.lines = {"COMTOEXE stand-in"}, .reads = 2, .act = [test, exe] {
                 test->WriteFile(exe, "MZ converted");
                 // This date differs from the ones the tests give the COM file, so a converted
                 // file later found with the COM file's date must have been re-dated after the
                 // conversion. The seconds are even because DOS file times count in steps of two.
                 test->SetStamp(exe, 2024, 5, 5, 5, 5, 4);
               }};
}

Child Compressor(PackdeskTest* test, const std::string& exe = "PROG.EXE") {
  // The sizes are plain report text and have no tie to the 13 bytes written below; the summary is
  // expected to repeat 540, not the real length.
  return Child{.lines = {test::SizeLine("540", "400"), test::GainLine("140", "(25%)")},
               .reads = 2,
               .act = [test, exe] { test->WriteFile(exe, "MZ compressed"); }};
}

// Follows one run through both programs: PROG.COM is converted, the new EXE file takes the COM
// file's date, the compressor rewrites it, and the date is set once more at the end.
TEST_F(ComTest, ConvertsDatesAndCompresses) {
  WriteFile("PROG.COM", kComProgram);
  SetStamp("PROG.COM", 1989, 11, 9, 22, 15, 30);
  std::string converted_stamp;
  Child compressor = Compressor(this);
  auto compress = compressor.act;
  // The final stamp cannot show whether the file was also dated between the two programs, so it is
  // sampled as the compressor starts. The old action is captured by value: this assignment
  // replaces compressor.act, and calling that member from here would recurse without end.
  compressor.act = [&, compress] {
    converted_stamp = Stamp("PROG.EXE");
    compress();
  };
  // The order is the order of the launches: the converter answers the first, the compressor the
  // second.
  Children({Converter(this), compressor});
  EXPECT_EQ(Run(" prog.com"), 0);

  // The explanation, under the conversion title line.
  std::optional<Screenshot> explanation = Shown(15, 27, "COMTOEXE to make that conversion.");
  ASSERT_TRUE(explanation.has_value());
  EXPECT_EQ(explanation->Text(13, 25, 50), Pad("  .COM files must be converted to .EXE files", 50));
  EXPECT_EQ(explanation->Text(14, 25, 50),
            Pad("  before they can be compressed.  I'll now run", 50));
  EXPECT_EQ(explanation->Text(25, 30, 19), "  PACKDESK, v2.00  ");
  EXPECT_EQ(explanation->Attr(25, 30), 79);
  EXPECT_EQ(explanation->Attr(13, 27), 12);

  ASSERT_EQ(launched.size(), 2u);
  const test::Launched& convert = launched[0];
  EXPECT_EQ(convert.tail, "/C COMTOEXE PROG.COM PROG.EXE");
  EXPECT_TRUE(convert.keys_read.empty());  // nothing is stuffed for the converter
  EXPECT_EQ(convert.Row(1), Pad(" CONVERT PROG.COM with COMTOEXE ", 80));
  EXPECT_EQ(convert.Text(13, 27, 10), Pad("", 10));  // the explanation is gone
  EXPECT_EQ(convert.cursor_row, 4);
  EXPECT_EQ(convert.Text(25, 30, 19), "  PACKDESK, v2.00  ");

  EXPECT_EQ(converted_stamp, "1989-11-09 22:15:30");
  EXPECT_EQ(launched[1].tail, "/C LZEXE PROG.EXE");
  // The bottom line differs by stage, v2.00 around the conversion and v 3.00 for the compression,
  // so it also tells which stage drew the screen.
  EXPECT_EQ(launched[1].Text(25, 29, 22), "   PACKDESK, v 3.00   ");
  // The 4 is the length of kComProgram. Three leading blanks here and one on the next row bring
  // both colons to column 46.
  EXPECT_EQ(Text(12, 27, 31), "   .COM file source:  4 bytes  ");
  EXPECT_EQ(Text(13, 27, 31), " Before compression:  540 bytes");
  EXPECT_EQ(ComMark, kTrue);
  EXPECT_EQ(Stamp("PROG.EXE"), "1989-11-09 22:15:30");
  EXPECT_EQ(ReadFile("PROG.EXE"), "MZ compressed");
  EXPECT_EQ(ReadFile("PROG.COM"), kComProgram);
  EXPECT_EQ(Stamp("PROG.COM"), "1989-11-09 22:15:30");
}

// An empty COM file is still converted, and its size must appear as the digit 0 rather than as an
// empty text.
TEST_F(ComTest, EmptyComFileHasSizeZero) {
  WriteFile("PROG.COM", "");
  Children({Converter(this), Compressor(this)});
  EXPECT_EQ(Run(" PROG.COM"), 0);
  EXPECT_EQ(ComSizeText, "0");
  EXPECT_EQ(Text(12, 27, 30), "   .COM file source:  0 bytes ");
}

TEST_F(ComTest, ReadOnlyComFileIsMadeWritableAndNoted) {
  WriteFile("PROG.COM", kComProgram);
  machine();
  ASSERT_TRUE(pc::dos::SetAttributes("PROG.COM", pc::dos::kAttrReadOnly).ok());
  Children({Converter(this), Compressor(this)});
  EXPECT_EQ(Run(" PROG.COM"), 0);
  // Starts as a value other than the expected 0, so that the check below cannot pass on an
  // untouched variable.
  uint16_t attributes = 0xFF;
  ASSERT_TRUE(pc::dos::GetAttributes("PROG.COM", attributes).ok());
  EXPECT_EQ(attributes, 0);
  // The attribute was cleared on the COM file, yet the note is looked for on the compressor's
  // screen, the second launch: it has to last through the conversion and stand behind the
  // compression title.
  EXPECT_EQ(launched[1].Text(1, 30, 41), " File attributes changed from read-only. ");
}

// A COM file that cannot be used ends the run before a launch; a converter that leaves no EXE file
// ends it after one. Both give status 1 and the same message.
TEST_F(ComTest, FailuresBeforeAndAfterTheConverter) {
  struct FailureCase {
    std::string name;
    bool com_is_directory;
    bool com_exists;
    bool converter_runs;
    int status;
    std::string row1;
    std::string row19;
    size_t launches;
  };
  const std::vector<FailureCase> cases = {
      {"no COM file", false, false, true, 1, "Can't access file", "", 0},
      {"a directory of that name", true, false, true, 1, "Can't access file", "", 0},
      {"the converter does not exist", false, true, false, 1, "Can't access file", "", 1},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    if (c.com_is_directory) std::filesystem::create_directories(Path("PROG.COM"));
    if (c.com_exists) {
      WriteFile("PROG.COM", kComProgram);
      SetStamp("PROG.COM", 1989, 11, 9, 22, 15, 30);
    }
    // The replacement child only prints a line and has no action, so PROG.EXE never appears. Where
    // no launch is expected, the queued child simply goes unused.
    Children({c.converter_runs ? Converter(this) : Child{.lines = {"Bad command or file name"}}});
    EXPECT_EQ(Run(" PROG.COM"), c.status);
    EXPECT_EQ(launched.size(), c.launches);
    if (!c.row1.empty()) {
      // Just 17 columns are compared, the length of the message, so a longer text that starts the
      // same way, such as one that names a directory, matches too.
      EXPECT_EQ(Text(1, 1, 17), c.row1);
    }
    if (!c.row19.empty()) {
      // Over the bottom edge of the explanation's box.
      EXPECT_EQ(Text(19, 1, static_cast<int>(c.row19.size())), c.row19);
      EXPECT_EQ(Text(19, 74, 2), "\xC4\xBD");
      EXPECT_EQ(Attr(19, 1), 79 + 128);
    }
    EXPECT_EQ(Row(25), std::string(80, ' '));
    EXPECT_FALSE(Exists("PROG.EXE"));
    if (c.com_exists) {
      EXPECT_EQ(ReadFile("PROG.COM"), kComProgram);
      EXPECT_EQ(Stamp("PROG.COM"), "1989-11-09 22:15:30");
    }
  }
}

using ComExeTest = PackdeskTest;

// The prompt starts in column 27 and is 32 characters long, which puts the answer at 27 + 32 = 59.
// A change of wording moves the cursor and attribute checks below.
const std::string kRenamePrompt = "PROG.EXE and compress it? (Y/N) ";  // answer at column 59

// Y in either case renames and compresses; N in either case and Esc quit. Other keys leave the
// question open, which is why the mixed case still ends in a rename on its last key.
TEST_F(ComExeTest, EveryKindOfKey) {
  struct KeyCase {
    std::string name;
    std::vector<uint16_t> typed;  // while the converter ran
    std::vector<uint16_t> at_prompt;
    bool renames;
  };
  const std::vector<KeyCase> cases = {
      {"Y", {}, {kKeyY}, true},
      {"y", {}, {kKeyLowerY}, true},
      {"N", {}, {test::kKeyN}, false},
      {"n", {}, {test::kKeyLowerN}, false},
      {"Esc", {}, {kKeyEsc}, false},
      {"Enter, space, F1, a letter, then Y",
       {},
       {test::kKeyEnter, test::kKeySpace, test::kKeyF1, test::kKeyA, kKeyY},
       true},
      {"y typed while the converter ran answers at once", {kKeyLowerY}, {}, true},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    WriteFile("PROG.COM", "MZ really an EXE");
    SetStamp("PROG.COM", 1994, 4, 4, 4, 4, 4);
    // This child writes no file; the refusal text on its screen is what brings up the dialog. The
    // compressor is queued for the quitting cases as well and must stay unlaunched there.
    Children({Child{.lines = {kRefusalLine}, .reads = 2, .typed = c.typed}, Compressor(this)});
    host.AtPrompt(c.at_prompt);
    // Declining the rename is a normal end, so both answers give status 0.
    EXPECT_EQ(Run(" PROG.COM"), 0);

    const std::string answer = c.renames ? " RENAME " : " QUIT ";
    // Searching for prompt and answer together picks a screen from after the key was handled; the
    // waiting screen further down is found by the last row of the dialog instead.
    std::optional<Screenshot> dialog = Shown(15, 27, kRenamePrompt + answer);
    ASSERT_TRUE(dialog.has_value());
    const std::vector<std::string> rows = {
        "",
        "  Although PROG is designated a .COM file",
        "  it actually appears to be an .EXE file (has",
        "  .EXE-style header).  Shall I rename it",
        "  " + kRenamePrompt + answer,
        "",
        "  (or press ESC to quit)",
    };
    for (int row = 11; row <= 17; ++row) {
      EXPECT_EQ(dialog->Text(row, 25, 50), Pad(rows[static_cast<size_t>(row - 11)], 50)) << row;
    }
    EXPECT_EQ(dialog->Attr(12, 27), 12);
    EXPECT_EQ(dialog->Attr(15, 59), 79);
    // The cursor waits behind the prompt, shown, once row 17 is written.
    std::optional<Screenshot> waiting = Shown(17, 27, "(or press ESC to quit)");
    ASSERT_TRUE(waiting.has_value());
    EXPECT_EQ(waiting->cursor_row, 15);
    EXPECT_EQ(waiting->cursor_col, 59);
    EXPECT_TRUE(waiting->cursor_visible);

    if (c.renames) {
      ASSERT_EQ(launched.size(), 2u);
      EXPECT_EQ(launched[1].tail, "/C LZEXE PROG.EXE");
      EXPECT_FALSE(launched[1].cursor_visible);  // the opening steps hide it again
      // PROG.COM must be gone from the listing: the file is renamed, not copied.
      EXPECT_EQ(Listing(), std::vector<std::string>{"PROG.EXE"});
      EXPECT_EQ(ReadFile("PROG.EXE"), "MZ compressed");
      EXPECT_EQ(Stamp("PROG.EXE"), "1994-04-04 04:04:04");
      EXPECT_EQ(Text(12, 27, 30), Pad("", 30));  // no COM size line
      // The mark stands for a real conversion, so it stays false after a rename, in line with the
      // missing size row.
      EXPECT_EQ(ComMark, kFalse);
    } else {
      EXPECT_EQ(launched.size(), 1u);
      EXPECT_EQ(Listing(), std::vector<std::string>{"PROG.COM"});
      EXPECT_EQ(ReadFile("PROG.COM"), "MZ really an EXE");
      EXPECT_EQ(Stamp("PROG.COM"), "1994-04-04 04:04:04");
      EXPECT_EQ(Row(25), std::string(80, ' '));
    }
  }
}

// The phrase has to stand whole on one row. In the split case 70 blanks and 10 characters fill all
// 80 columns of row 4, so the words run on into row 5 and are not recognised.
TEST_F(ComExeTest, RefusalIsLookedForOnRows1To20Only) {
  struct RowCase {
    std::string name;
    std::map<int, std::string> rows;
    bool dialog;
  };
  const std::vector<RowCase> cases = {
      {"row 4", {{4, kRefusalLine}}, true},
      {"row 20", {{20, kRefusalLine}}, true},
      {"row 21", {{21, kRefusalLine}}, false},
      {"split over two rows",
       {{4, std::string(70, ' ') + "PROG.COM s"}, {5, "emble d\x82j\x85"}},
       false},
      {"other accent bytes", {{4, "semble d\xE9j\xE0 \xEAtre un fichier EXE"}}, false},
  };
  for (const RowCase& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    WriteFile("PROG.COM", "MZ really an EXE");
    Children({Child{.rows = c.rows, .reads = 2}});
    // Esc is supplied in all cases but matters only where the dialog opens; it then gives status
    // 0, while a missed refusal gives 1.
    host.AtPrompt({kKeyEsc});
    int status = Run(" PROG.COM");
    EXPECT_EQ(Shown(15, 27, kRenamePrompt).has_value(), c.dialog);
    // Without the dialog the run goes on and finds no converted EXE file.
    EXPECT_EQ(status, c.dialog ? 0 : 1);
  }
}

// An EXE file of the COM file's base name is another program: the run is refused before the
// converter runs, and neither file is changed, compressed or re-dated.
TEST_F(ComExeTest, ExistingExeFileRefusesTheConversion) {
  // DOS file names ignore case, so a lower-case prog.exe on the host blocks the conversion just as
  // PROG.EXE does, and the report shows the upper-case name for both.
  for (const std::string exe : {"PROG.EXE", "prog.exe"}) {
    SCOPED_TRACE(exe);
    Fresh();
    WriteFile("PROG.COM", "MZ really an EXE");
    SetStamp("PROG.COM", 1993, 4, 5, 6, 7, 8);
    WriteFile(exe, "another program");
    SetStamp(exe, 1991, 8, 6, 12, 34, 56);
    EXPECT_EQ(Run(" PROG.COM"), 4);
    const std::string report = " PROG.EXE ALREADY EXISTS.  PROG.COM WAS NOT CONVERTED. ";
    EXPECT_EQ(Row(19), Pad(report, 80));
    EXPECT_EQ(Attr(19, 1), 79 + 128);
    EXPECT_TRUE(launched.empty());
    EXPECT_EQ(Listing(), (std::vector<std::string>{"PROG.COM", exe}));
    EXPECT_EQ(ReadFile("PROG.COM"), "MZ really an EXE");
    EXPECT_EQ(ReadFile(exe), "another program");
    EXPECT_EQ(Stamp("PROG.COM"), "1993-04-05 06:07:08");
    EXPECT_EQ(Stamp(exe), "1991-08-06 12:34:56");
    EXPECT_EQ(Row(25), std::string(80, ' '));
  }
}

}  // namespace
}  // namespace packdesk
