// SPDX-License-Identifier: MIT
// PACKDESK's surroundings: its usage text, a monochrome terminal and no terminal at all (small
// terminals: small_terminal_test.cpp).
#include <gtest/gtest.h>

#include <filesystem>

#include "session.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;

class PackdeskHost : public Session {
 protected:
  void Prog(const std::string& testdata) {
    work_.CopyIn(std::string(TESTDATA_DIR) + "/" + testdata, "PROG.EXE");
    SetModificationTime(work_.File("PROG.EXE"), TestStamp());
    before_ = work_.Read("PROG.EXE");
  }
  HeadlessRun Headless(const std::string& input, std::chrono::milliseconds input_delay = 0ms) {
    return RunHeadless({bin_ + "/packdesk", "prog"}, work_.path(), env_, input, 30s, input_delay);
  }
  std::string before_;
};

TEST_F(PackdeskHost, UsageWithoutAName) {
  for (const std::vector<std::string>& args : {std::vector<std::string>{}, {"   "}}) {
    SCOPED_TRACE(args.empty() ? "no argument" : "blanks");
    Start("packdesk", args);
    EXPECT_EQ(Finish(), 0);
    const Terminal& t = *term_;
    EXPECT_TRUE(ShowsRows(t, 1, R"(
PACKDESK v. 3.00
Syntax:  PACKDESK [name of EXE or COM file to be compressed]
         Extension is required for COM files, but not for EXE
         To decompress type:  PACKDESK EXEfilename /u




)"));
    EXPECT_TRUE(t.CursorVisible());
    EXPECT_EQ(t.CursorRow(), 5);
    EXPECT_EQ(t.CursorColumn(), 1);
    EXPECT_TRUE(work_.Names().empty());
  }
}

// Without colours the scheme is the monochrome one: the title, headings and answer words in
// reverse video, frames and texts bright.
TEST_F(PackdeskHost, MonochromeScheme) {
  Prog("OVERLAY.EXE");
  env_["NO_COLOR"] = "1";
  Start("packdesk", {"prog"});
  ASSERT_TRUE(Await("Should I stop? (Y/N):"));
  const Terminal& t = *term_;
  // On a blank, bold does not show.
  auto look = [&](int row, int column, bool reverse, bool bold) {
    SeenCell cell = t.Cell(row, column);
    EXPECT_EQ(cell.reverse, reverse) << "row " << row << ", column " << column << "\n"
                                     << t.Screen();
    if (cell.text != " " && !cell.text.empty()) {
      EXPECT_EQ(cell.bold, bold) << "row " << row << ", column " << column;
    }
    EXPECT_FALSE(cell.underline) << "row " << row << ", column " << column;
  };
  EXPECT_EQ(t.Row(25), "                               PACKDESK, v 3.00");
  for (int column : {29, 32, 39, 50}) look(25, column, true, false);  // title line
  look(25, 28, false, false);
  for (int column : {1, 2, 11, 19}) look(1, column, true, false);  // heading
  look(1, 20, false, false);
  look(2, 1, false, true);    // separator
  look(4, 1, false, true);    // the compressor's text in the work window
  look(9, 24, false, true);   // box frame
  look(11, 27, false, true);  // dialog text
  look(16, 27, false, true);
  term_->Type("\x1b");
  EXPECT_EQ(Finish(), 0);
  EXPECT_EQ(t.Row(16),
            "                       ║  Should I stop? (Y/N):   QUIT                    ║");
  for (int column = 50; column <= 55; ++column) look(16, column, true, false);
  look(16, 56, false, false);
  EXPECT_EQ(t.Row(25), "");
  look(25, 40, false, false);
  EXPECT_EQ(t.ShownCursorRow(), 24);
  EXPECT_EQ(t.ShownCursorColumn(), 1);
  EXPECT_EQ(work_.Read("PROG.EXE"), before_);
}

// Without a terminal the final screen is written to standard output as text.
TEST_F(PackdeskHost, WithoutATerminalTheScreenGoesToStandardOutput) {
  Prog("RELOCS.EXE");
  HeadlessRun run = Headless("");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out, R"( COMPRESS PROG.EXE
────────────────────────────────────────────────────────────────────────────────

LZEXE 0.91 : compactage de PROG.EXE
Passage de 5120 à 854 octets.
Gain: 4266 octets (83%)
Fichier compacté : PROG.EXE

                       ╓──────────────────────────────────────────────────╖
                       ║   SUMMARY:  PROG.EXE                             ║
                       ║                                                  ║
                       ║                                                  ║
                       ║   Before compression:  5120 bytes                ║
                       ║    After compression:   854 bytes                ║
                       ║       Size reduction:  4266 bytes (83%)          ║
                       ║                                                  ║
                       ║   File given original date and time              ║
                       ║                                                  ║
                       ╙──────────────────────────────────────────────────╜




────────────────────────────────────────────────────────────────────────────────

)");
  EXPECT_EQ(Signature(work_.File("PROG.EXE")), "LZ91");
  EXPECT_EQ(ModificationTime(work_.File("PROG.EXE")), TestStamp());
}

// A script's keys answer the questions: they are typed once the program waits for a key, not
// taken by the keys it places for the compressor or by the poll that drops a left-over key.
TEST_F(PackdeskHost, WithoutATerminalKeysAnswerTheWaitingQuestion) {
  Prog("OVERLAY.EXE");
  HeadlessRun run = Headless("n");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("║   SUMMARY:  PROG.EXE                             ║\n"),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("║    After compression:  3196 bytes                ║\n"),
            std::string::npos)
      << run.out;
  EXPECT_EQ(Signature(work_.File("PROG.EXE")), "LZ91");
  EXPECT_EQ(ModificationTime(work_.File("PROG.EXE")), TestStamp());
}

// Once standard input has ended, a waiting question gets Esc.
TEST_F(PackdeskHost, WithoutATerminalEndedInputQuitsTheQuestion) {
  Prog("OVERLAY.EXE");
  HeadlessRun run = Headless("");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("║  Should I stop? (Y/N):   QUIT                    ║\n"),
            std::string::npos)
      << run.out;
  EXPECT_EQ(work_.Read("PROG.EXE"), before_);
  EXPECT_EQ(ModificationTime(work_.File("PROG.EXE")), TestStamp());
}

// Without a terminal no key can come after the ones PACKDESK places for an outside program: one
// that asks for more reads the end of its input and ends, rather than waiting for ever.
TEST_F(PackdeskHost, WithoutATerminalAChildAskingForMoreKeysEnds) {
  Prog("RELOCS.EXE");
  ScriptOnPath("lzexe",
               "#!/bin/sh\n"
               "read first; echo \"first: $first\"\n"
               "if read second; then echo \"second: $second\"; else echo 'no second key'; fi\n");
  HeadlessRun run = RunHeadless({bin_ + "/packdesk", "prog"}, work_.path(), env_, "", 30s);
  EXPECT_EQ(run.status, 7) << run.out << run.err;  // the stand-in compressor gives no sizes
  EXPECT_NE(run.out.find("first: O\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("no second key\n"), std::string::npos) << run.out;
  EXPECT_EQ(work_.Read("PROG.EXE"), before_);
}

}  // namespace
}  // namespace e2e
