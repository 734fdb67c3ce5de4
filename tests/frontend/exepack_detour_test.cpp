// SPDX-License-Identifier: MIT
// The EXEPACK detour: the question and its keys, the unpacker run with the renaming, measuring
// and dating around it, the internal-overlay warnings, and the runs that follow.
#include <gtest/gtest.h>

#include <fstream>
#include "frontend/program_state.h"

#include "packdesk_fixture.h"
#include "pc/dos/directory.h"

namespace packdesk {
namespace {

using test::Child;
using test::kExepackLine;
using test::kKeyEsc;
using test::kKeyLowerY;
using test::kKeyN;
using test::kKeyY;
using test::kStuffedEnter;
using test::kStuffedN;
using test::Launched;
using test::OverlayLine;
using test::PackdeskTest;
using test::Pad;
using test::Screenshot;
using test::SizeLine;

using ExepackTest = PackdeskTest;

// The prompt is 32 characters long. Written from column 27, it puts the answer at column 59, where
// the colour check below looks for it.
const std::string kPrompt = "Should I unpack it now? (Y/N):  ";
// The length matters: the summary must report this file's 20 bytes as the EXEPACKed size and the
// 30 bytes of kUnpacked as the unpacked size. Changing either text means changing the expected
// rows.
const std::string kPacked = "MZ packed by EXEPACK";  // 20 bytes
const std::string kUnpacked = "MZ unpacked, and rather larger";

// Two reads take both stuffed keys, N and Enter, so that the question meets only the keys a test
// types at the prompt.
Child ExepackRun(int reads = 2) {
  return Child{.lines = {kExepackLine}, .reads = reads};
}

// The unpacker: keeps the packed program as .OLD and writes the unpacked one.
Child Unpacker(PackdeskTest* test, std::map<int, std::string> rows = {}) {
  return Child{.rows = std::move(rows), .act = [test] {
                 // The rename has to come first, since writing PROG.EXE before it would overwrite
                 // the packed bytes that .OLD must keep. The temporary stream on the next line
                 // closes at the end of its statement, so the file is complete when the child
                 // ends.
                 std::filesystem::rename(test->Path("PROG.EXE"), test->Path("PROG.OLD"));
                 std::ofstream(test->Path("PROG.EXE"), std::ios::binary) << kUnpacked;
               }};
}

// The unpacker's report of internal overlays (counted size token 5, expected size token 11).
std::string InternalOverlayLine(const std::string& counted, const std::string& expected) {
  // Tokens are counted from one and split at blanks: "Le" is 1, the counted size 5, "faire" 10 and
  // the expected size 11. A size with a blank in it would shift all that follows.
  return "Le programme ici compte " + counted + " octets alors qu'il devrait faire " + expected +
         " octets.";
}

struct AnswerCase {
  std::string name;
  std::vector<uint16_t> keys;  // typed at the prompt
  // Written as it appears behind the prompt, with its blanks. The test also chooses the children
  // and the expected outcome by it.
  std::string answer;
};

// Keys that are no answer must be passed over without ending the question: Enter, space and F1
// change nothing, and the Esc after them quits. Each case starts from a fresh state because the
// run changes files, flags and the screen.
TEST_F(ExepackTest, EveryKindOfKey) {
  const std::vector<AnswerCase> cases = {
      {"Esc", {kKeyEsc}, " QUIT "},
      {"Y", {kKeyY}, " UNPACK "},
      {"y", {kKeyLowerY}, " UNPACK "},
      {"N", {kKeyN}, " DON'T UNPACK "},
      {"n", {test::kKeyLowerN}, " DON'T UNPACK "},
      {"Enter, space, F1, then Esc",
       {test::kKeyEnter, test::kKeySpace, test::kKeyF1, kKeyEsc},
       " QUIT "},
      {"a letter, then y", {test::kKeyA, kKeyLowerY}, " UNPACK "},
  };
  for (const AnswerCase& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    WriteFile("PROG.EXE", kPacked);
    SetStamp("PROG.EXE", 1990, 12, 24, 18, 0, 10);
    std::string stamp_when_compressed;
    Child compressor{
        .lines = {SizeLine("30", "25"), test::GainLine("5", "(16%)")}, .reads = 2, .act = [&] {
          // The date is read before the file is rewritten, so it shows what the compressor found
          // and not what the closing sequence gave back later. The capture by reference holds
          // because the child runs inside this round of the loop.
          stamp_when_compressed = Stamp("PROG.EXE");
          WriteFile("PROG.EXE", "MZ compressed");
        }};
    // Children are used up in the order given, so the unpacker must stand between the two
    // compressor runs. After QUIT the second child is simply never launched.
    if (c.answer == " UNPACK ") {
      Children({ExepackRun(), Unpacker(this), compressor});
    } else {
      Children({ExepackRun(), compressor});
    }
    host.AtPrompt(c.keys);
    EXPECT_EQ(Run(" PROG"), 0);

    // The dialog is looked for among the screens recorded during the run, as the final screen no
    // longer has to show it.
    std::optional<Screenshot> dialog = Shown(16, 27, kPrompt + c.answer);
    ASSERT_TRUE(dialog.has_value());
    const std::vector<std::string> rows = {
        "  File seems to have been previously compressed",
        "  with Microsoft's EXEPACK.  Unpacking it first",
        "  with T. Varnode's UPACKEXE will allow LZEXE to",
        "  compress it even more.",
        "",
        "  " + kPrompt + c.answer,
        "  (or press ESC to quit)",
    };
    for (int row = 11; row <= 17; ++row) {
      EXPECT_EQ(dialog->Text(row, 25, 50), Pad(rows[static_cast<size_t>(row - 11)], 50)) << row;
    }
    EXPECT_EQ(dialog->Attr(11, 27), 12);
    EXPECT_EQ(dialog->Attr(17, 27), 12);
    // Column 59 is 27 plus the 32 characters of the prompt, the first cell of the answer, whose
    // colour differs from that of the dialog's text.
    EXPECT_EQ(dialog->Attr(16, 59), 79);
    // Row 17 is written before the question, and the cursor waits behind the question.
    std::optional<Screenshot> before_question = Shown(17, 27, "(or press ESC to quit)");
    ASSERT_TRUE(before_question.has_value());
    // Later screens hold row 17 as well, so this check rests on Shown giving the earliest screen
    // that matches: there the question's row is still blank.
    EXPECT_EQ(before_question->Text(16, 27, 5), "     ");
    // The 14 blanks cover the longest answer, " DON'T UNPACK ", so this screen has the question
    // but no answer yet.
    std::optional<Screenshot> waiting = Shown(16, 27, kPrompt + "              ");
    ASSERT_TRUE(waiting.has_value());
    EXPECT_TRUE(WaitingKeys().empty());

    std::vector<std::string> commands;
    for (const Launched& run : launched) commands.push_back(run.tail);
    // Quitting keeps the packed program with its date and still ends with status 0. The checks
    // below need a second compressor run, which this case does not have.
    if (c.answer == " QUIT ") {
      EXPECT_EQ(commands, std::vector<std::string>{"/C LZEXE PROG.EXE"});
      EXPECT_EQ(ReadFile("PROG.EXE"), kPacked);
      EXPECT_EQ(Stamp("PROG.EXE"), "1990-12-24 18:00:10");
      EXPECT_EQ(ExepackCheckFlag, kTrue);
      continue;
    }
    // Y and N both clear the flag, and only quitting leaves it set.
    EXPECT_EQ(ExepackCheckFlag, kFalse);
    EXPECT_EQ(Stamp("PROG.EXE"), "1990-12-24 18:00:10");
    EXPECT_EQ(ReadFile("PROG.EXE"), "MZ compressed");
    const Launched& last = launched.back();
    EXPECT_TRUE(last.cursor_visible);  // the question left the cursor shown
    EXPECT_EQ(last.Row(1), Pad(" COMPRESS PROG.EXE ", 80));
    if (c.answer == " UNPACK ") {
      // This must be an assertion that stops the test, because launched[1] is read next and would
      // be out of range if the unpacker had not run.
      ASSERT_EQ(commands, (std::vector<std::string>{"/C LZEXE PROG.EXE", "/C UPACKEXE PROG.EXE",
                                                    "/C LZEXE PROG.EXE"}));
      EXPECT_EQ(launched[1].Row(1), Pad(" UNPACK PROG with UPACKEXE ", 80));
      EXPECT_EQ(launched[1].cursor_row, 4);
      EXPECT_EQ(launched[1].cursor_col, 1);
      EXPECT_TRUE(launched[1].cursor_visible);
      // N and Enter are stuffed once the unpacker has ended: the second compressor run has both.
      EXPECT_EQ(last.keys_read, (std::vector<uint16_t>{kStuffedN, kStuffedEnter}));
      // The unpacked file already has the packed program's date when the second compressor run
      // starts, so the dating does not wait for the end of the whole run.
      EXPECT_EQ(stamp_when_compressed, "1990-12-24 18:00:10");
      EXPECT_EQ(ReadFile("PROG.OPK"), kPacked);
      // PROG.OLD is missing from the list because it was renamed to PROG.OPK, not copied.
      EXPECT_EQ(Listing(), (std::vector<std::string>{"PROG.EXE", "PROG.OPK"}));
      EXPECT_EQ(Text(12, 27, 33), "   EXEPACKed source:  20 bytes   ");
      EXPECT_EQ(Text(13, 27, 33), "      Unpacked size:  30 bytes   ");
    } else {
      ASSERT_EQ(commands, (std::vector<std::string>{"/C LZEXE PROG.EXE", "/C LZEXE PROG.EXE"}));
      EXPECT_EQ(last.keys_read, (std::vector<uint16_t>{kStuffedN, kStuffedEnter}));
      EXPECT_EQ(Listing(), std::vector<std::string>{"PROG.EXE"});
      EXPECT_EQ(Text(12, 27, 33), Pad("", 33));
      // The 30 comes from the compressor's own size line. The file on disk was 20 bytes long, so a
      // size measured from the file would show here as 20.
      EXPECT_EQ(Text(13, 27, 33), " Before compression:  30 bytes   ");
    }
  }
}

struct WarningCase {
  std::string name;
  std::map<int, std::string> rows;    // the unpacker's screen
  std::vector<std::string> warnings;  // counted sizes of the warnings shown, in order
};

TEST_F(ExepackTest, InternalOverlayWarnings) {
  // Ten dots move the report to column 11, which puts its counted size at columns 35 to 38. On row
  // 12 that is under the warning box, whose text starts at column 25.
  const std::string kCovered = std::string(10, '.') + InternalOverlayLine("9999", "8888");
  // The search for the next report goes on after a box is drawn, and reads the screen as it then
  // stands. A second report on row 12 is therefore lost under the first box, while one on row 7 or
  // 20 is still found. Row 20 is the last row read.
  const std::vector<WarningCase> cases = {
      {"none", {}, {}},
      {"one", {{6, InternalOverlayLine("5000", "4000")}}, {"5000"}},
      {"two rows above the box",
       {{6, InternalOverlayLine("5000", "4000")}, {7, InternalOverlayLine("7000", "6000")}},
       {"5000", "7000"}},
      {"the box covers the second",
       {{6, InternalOverlayLine("5000", "4000")}, {12, kCovered}},
       {"5000"}},
      {"row 20 below the box",
       {{6, InternalOverlayLine("5000", "4000")}, {20, InternalOverlayLine("7000", "6000")}},
       {"5000", "7000"}},
      {"row 21 is not read", {{21, InternalOverlayLine("5000", "4000")}}, {}},
  };
  for (const WarningCase& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    WriteFile("PROG.EXE", kPacked);
    Children({ExepackRun(), Unpacker(this, c.rows), Child{.reads = 2}});
    host.AtPrompt({kKeyY});
    EXPECT_EQ(Run(" PROG"), 7);  // the second compressor run reports no sizes
    ASSERT_EQ(launched.size(), 3u);

    std::vector<std::string> shown;
    for (const Screenshot& screen : host.screens) {
      std::string head = screen.Text(11, 27, 29);
      std::string counted = screen.Text(11, 56, 4);
      // The heading is 29 characters long, so from column 27 the counted size starts at column 56.
      // "Proce" on row 17 admits only screens whose box is written to its last row. One box
      // appears on many recorded screens, so equal neighbours count once, and two warnings in a
      // row need different sizes to be told apart.
      if (head == "Internal overlays detected.  " && screen.Text(17, 27, 5) == "Proce" &&
          (shown.empty() || shown.back() != counted)) {
        shown.push_back(counted);
      }
    }
    EXPECT_EQ(shown, c.warnings);
    if (c.warnings.empty()) continue;
    // The earliest match is the first warning. Each case that warns begins with the 5000 and 4000
    // report, so one expected box serves them all.
    std::optional<Screenshot> warning = Shown(17, 27, "Proceeding now with LZEXE compression.");
    ASSERT_TRUE(warning.has_value());
    const std::vector<std::string> rows = {
        "  Internal overlays detected.  5000 bytes",
        "  were counted, but I expected 4000 bytes.",
        "  Since Ver. 1.0 of UPACKEXE does not allow",
        "  copying of internal overlays, your program",
        "  might not work correctly.",
        "",
        "  Proceeding now with LZEXE compression.",
    };
    for (int row = 11; row <= 17; ++row) {
      EXPECT_EQ(warning->Text(row, 25, 50), Pad(rows[static_cast<size_t>(row - 11)], 50)) << row;
    }
    EXPECT_EQ(warning->Attr(11, 27), 12);
    // The program keeps the last size it warned about: "7000" where two boxes were shown,
    // otherwise "5000".
    EXPECT_EQ(CountedSizeText, c.warnings.back());
  }
}

TEST_F(ExepackTest, FailedRenameEndsTheRunWithItsError) {
  struct RenameCase {
    std::string name;
    bool unpacker_runs;
    bool old_opk;
    std::string report;
  };
  const std::vector<RenameCase> cases = {
      {"the unpacker left no .OLD", false, false,
       " CAN'T RENAME PROG.OLD TO PROG.OPK: DOS ERROR 2 (FILE NOT FOUND). "},
  };
  for (const RenameCase& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    WriteFile("PROG.EXE", kPacked);
    if (c.old_opk) WriteFile("PROG.OPK", "earlier");
    // An empty Child stands for an unpacker that touches no file, so there is no PROG.OLD to
    // rename. The last child must stay unused: a failed rename ends the run before the second
    // compression.
    Children({ExepackRun(), c.unpacker_runs ? Unpacker(this) : Child{}, Child{}});
    host.AtPrompt({kKeyY});
    EXPECT_EQ(Run(" PROG"), 9);
    EXPECT_EQ(launched.size(), 2u);
    EXPECT_EQ(Row(19), Pad(c.report, 80));
    EXPECT_EQ(Attr(19, 1), 79 + 128);
    EXPECT_EQ(Row(25), std::string(80, ' '));
    if (c.unpacker_runs) {
      EXPECT_EQ(Listing(), (std::vector<std::string>{"PROG.EXE", "PROG.OLD", "PROG.OPK"}));
      EXPECT_EQ(ReadFile("PROG.EXE"), kUnpacked);
      EXPECT_EQ(ReadFile("PROG.OLD"), kPacked);
      EXPECT_EQ(ReadFile("PROG.OPK"), "earlier");
    } else {
      EXPECT_EQ(Listing(), std::vector<std::string>{"PROG.EXE"});
      EXPECT_EQ(ReadFile("PROG.EXE"), kPacked);
    }
  }
}

// The names the unpacking gives the packed program may be files of the user's, in any letter
// case: the unpacker never runs and nothing changes.
TEST_F(ExepackTest, TakenNamesRefuseTheUnpacking) {
  // The report names the file in capitals as the program builds the name, even where the file on
  // disk is "prog.old".
  const struct {
    std::string file;
    std::string row19;
  } cases[] = {
      {.file = "PROG.OLD", .row19 = " PROG.OLD ALREADY EXISTS.  PROG.EXE WAS NOT UNPACKED. "},
      {.file = "prog.old", .row19 = " PROG.OLD ALREADY EXISTS.  PROG.EXE WAS NOT UNPACKED. "},
      {.file = "PROG.OPK", .row19 = " PROG.OPK ALREADY EXISTS.  PROG.EXE WAS NOT UNPACKED. "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    Fresh();
    WriteFile("PROG.EXE", kPacked);
    WriteFile(c.file, "the user's notes");
    // The unpacker is supplied although it must not run. If it were launched, the changed files
    // would give it away.
    Children({ExepackRun(), Unpacker(this), Child{}});
    host.AtPrompt({kKeyY});
    EXPECT_EQ(Run(" PROG"), 4);
    // Only the compressor has run: the names are checked after the answer Y and before the
    // unpacker is started.
    EXPECT_EQ(launched.size(), 1u);
    EXPECT_EQ(Row(19), Pad(c.row19, 80));
    EXPECT_EQ(Attr(19, 1), 79 + 128);
    EXPECT_EQ(ReadFile("PROG.EXE"), kPacked);
    EXPECT_EQ(ReadFile(c.file), "the user's notes");
    EXPECT_EQ(Listing().size(), 2u);
  }
}

TEST_F(ExepackTest, OverlayThenExepackMakesThreeCompressorRuns) {
  WriteFile("PROG.EXE", kPacked);
  // The last run reports overlays and EXEPACK once more. With only two keys typed at the prompts
  // the program still ends with 0, so neither question is put a second time.
  Child last{.lines = {OverlayLine("1", "2"), kExepackLine, SizeLine("30", "25")}, .reads = 2};
  Children({Child{.lines = {OverlayLine("70000", "60000")}, .reads = 2},
            Child{.lines = {kExepackLine}, .reads = 2}, Unpacker(this), last});
  host.AtPrompt({kKeyN, kKeyY});
  EXPECT_EQ(Run(" PROG"), 0);
  std::vector<std::string> commands;
  for (const Launched& run : launched) commands.push_back(run.tail);
  EXPECT_EQ(commands, (std::vector<std::string>{"/C LZEXE PROG.EXE", "/C LZEXE PROG.EXE",
                                                "/C UPACKEXE PROG.EXE", "/C LZEXE PROG.EXE"}));
  EXPECT_EQ(launched[1].keys_read, (std::vector<uint16_t>{kStuffedN, kStuffedEnter}));
  // The run after the overlay question has its cursor hidden, unlike the one after the EXEPACK
  // question, so the order of the detours shows in the cursor.
  EXPECT_FALSE(launched[1].cursor_visible);
  EXPECT_TRUE(launched[3].cursor_visible);
  EXPECT_EQ(Text(12, 27, 30), "   EXEPACKed source:  20 bytes");
  EXPECT_EQ(Text(13, 27, 30), "      Unpacked size:  30 bytes");
  // This size is taken from the compressor's line, as the last child writes no file and PROG.EXE
  // still has its 30 unpacked bytes.
  EXPECT_EQ(Text(14, 27, 30), "  After compression:  25 bytes");
}

TEST_F(ExepackTest, ExepackThenOverlayMakesThreeCompressorRuns) {
  WriteFile("PROG.EXE", kPacked);
  Child last{.lines = {OverlayLine("1", "2"), kExepackLine, SizeLine("20", "15")}, .reads = 2};
  Children({Child{.lines = {kExepackLine}, .reads = 2},
            Child{.lines = {OverlayLine("70000", "60000")}, .reads = 2}, last});
  // The same key means two things here: the first N declines the unpacking, the second declines to
  // stop.
  host.AtPrompt({kKeyN, kKeyN});
  EXPECT_EQ(Run(" PROG"), 0);
  ASSERT_EQ(launched.size(), 3u);
  for (size_t run = 1; run < 3; ++run) {
    EXPECT_EQ(launched[run].tail, "/C LZEXE PROG.EXE");
    EXPECT_EQ(launched[run].keys_read, (std::vector<uint16_t>{kStuffedN, kStuffedEnter})) << run;
  }
  EXPECT_TRUE(Shown(16, 27, "Should I stop? (Y/N):   CONTINUE ").has_value());
  EXPECT_EQ(Text(12, 27, 30), Pad("", 30));
  EXPECT_EQ(Text(13, 27, 30), " Before compression:  20 bytes");
}

TEST_F(ExepackTest, ReadOnlyNoteOnlyOnTheFirstCompressionScreen) {
  WriteFile("PROG.EXE", kPacked);
  machine();
  ASSERT_TRUE(pc::dos::SetAttributes("PROG.EXE", pc::dos::kAttrReadOnly).ok());
  Children({ExepackRun(), Child{.reads = 2}});
  host.AtPrompt({kKeyN});
  EXPECT_EQ(Run(" PROG"), 7);  // the second compressor run reports no sizes
  ASSERT_EQ(launched.size(), 2u);
  EXPECT_EQ(launched[0].Text(1, 30, 41), " File attributes changed from read-only. ");
  // The second compression screen draws row 1 anew, and columns 30 to 70, where the note stood,
  // must be blank.
  EXPECT_EQ(launched[1].Text(1, 30, 41), Pad("", 41));
}

}  // namespace
}  // namespace packdesk
