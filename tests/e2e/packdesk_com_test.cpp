// SPDX-License-Identifier: MIT
// PACKDESK on COM files: conversion through the installed COMTOEXE and compression, and a COM
// file that already is an EXE file. Each run shows its 5-second explanation first.
#include <gtest/gtest.h>

#include <filesystem>

#include "framed_screen.h"
#include "session.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;

// Runs PACKDESK on a real terminal session against a program named PROG.COM and checks the
// screens, the exit status and the files left behind. Each test first puts PROG.COM in the working
// directory and keeps a copy of its bytes, then starts the program, sits through the timed
// explanation, and only then judges the result. The derived fixture goes one step further: it
// places an EXE file under the COM name and stops at the open question, which its tests answer by
// key. The stored bytes and the fixed date are the baseline for showing that a file was left
// alone.
constexpr auto kExplanationPause = 4500ms;  // the 5-second wait, less the timer's granularity

class PackdeskCom : public Session {
 protected:
  // A test program as PROG.COM in the working directory, dated TestStamp().
  void Com(const std::string& testdata) {
    work_.CopyIn(std::string(TESTDATA_DIR) + "/" + testdata, "PROG.COM");
    // The date goes on after the copy and before the run, so the later checks can tell a kept date
    // from one set by rewriting the file.
    SetModificationTime(work_.File("PROG.COM"), TestStamp());
    com_ = work_.Read("PROG.COM");
  }
  // Waits for the explanation and checks it; then waits until it has gone.
  void ExpectExplanation() {
    // This is the last line of text in the box, so the lines above it can be checked right after.
    // ASSERT_TRUE needs a function returning void, and its failure ends this helper, not the
    // calling test.
    ASSERT_TRUE(Await("COMTOEXE to make that conversion."));
    // The clock starts when the test sees the text, which may be a little after it was drawn. The
    // measured time can therefore be shorter than the real wait, and the limit of 4500 ms leaves
    // 500 ms for that.
    const auto shown = std::chrono::steady_clock::now();
    const Terminal& t = *term_;
    EXPECT_TRUE(ShowsRows(t, 1, FramedScreen("", 9, R"(
                       ╓──────────────────────────────────────────────────╖
                       ║                                                  ║
                       ║                                                  ║
                       ║                                                  ║
                       ║  .COM files must be converted to .EXE files      ║
                       ║  before they can be compressed.  I'll now run    ║
                       ║  COMTOEXE to make that conversion.               ║
                       ║                                                  ║
                       ║                                                  ║
                       ║                                                  ║
                       ╙──────────────────────────────────────────────────╜
)")));
    EXPECT_TRUE(ShowsRows(t, 25, "                               PACKDESK, v2.00"));
    // The title text covers columns 32 to 46, so columns 30 and 48 are blanks: the highlighted bar
    // must reach past the text on both sides.
    EXPECT_TRUE(HasAttribute(t, 25, 30, kHiliteColor));
    EXPECT_TRUE(HasAttribute(t, 25, 48, kHiliteColor));
    EXPECT_TRUE(HasAttribute(t, 13, 27, kBrightColor));
    // The conversion heading marks the end of the explanation. The 15 seconds are the upper limit
    // for the pause; the next check sets the lower one.
    ASSERT_TRUE(Await(" CONVERT PROG.COM with COMTOEXE", 15s));
    EXPECT_GE(std::chrono::steady_clock::now() - shown, kExplanationPause);
  }
  // Bytes of PROG.COM as placed by Com(), before PACKDESK starts; comparing against them later
  // shows whether the run touched the file.
  std::string com_;
};

TEST_F(PackdeskCom, ConvertsAndCompresses) {
  Com("HELLO.COM");
  // The argument is in small letters while the file is PROG.COM, so the name must be found
  // regardless of case and shown in capitals.
  Start("packdesk", {"prog.com"});
  ExpectExplanation();
  EXPECT_EQ(Finish(), 0);
  // The figures hang together: 4461 - 1083 = 3378, and 3378 / 4461 is 75.7%, shown cut to 75. The
  // converted EXE file is 32 bytes larger than the 4429-byte COM file.
  EXPECT_TRUE(ShowsRows(*term_, 1, FramedScreen(" COMPRESS PROG.EXE", 4, R"(
LZEXE 0.91 : compactage de PROG.EXE
Passage de 4461 à 1083 octets.
Gain: 3378 octets (75%)
Fichier compacté : PROG.EXE

                       ╓──────────────────────────────────────────────────╖
                       ║   SUMMARY:  PROG.EXE                             ║
                       ║                                                  ║
                       ║     .COM file source:  4429 bytes                ║
                       ║   Before compression:  4461 bytes                ║
                       ║    After compression:  1083 bytes                ║
                       ║       Size reduction:  3378 bytes (75%)          ║
                       ║                                                  ║
                       ║   File given original date and time              ║
                       ║                                                  ║
                       ╙──────────────────────────────────────────────────╜
)")));
  ExpectClosed();
  // The COM file stays beside the new EXE file, and no temporary file remains.
  EXPECT_EQ(work_.Names(), (std::vector<std::string>{"PROG.COM", "PROG.EXE"}));
  EXPECT_EQ(work_.Read("PROG.COM"), com_);
  EXPECT_EQ(std::filesystem::file_size(work_.File("PROG.COM")), 4429u);
  EXPECT_EQ(ModificationTime(work_.File("PROG.COM")), TestStamp());
  EXPECT_EQ(Signature(work_.File("PROG.EXE")), "LZ91");
  // PROG.EXE is created during the run, yet must carry the date of the COM file it came from.
  EXPECT_EQ(ModificationTime(work_.File("PROG.EXE")), TestStamp());
}

// " /U" behind a COM name does not ask for decompression: the file is converted and compressed.
TEST_F(PackdeskCom, DecompressionSwitchIsIgnored) {
  Com("HELLO.COM");
  Start("packdesk", {"PROG.COM", "/U"});
  ExpectExplanation();
  EXPECT_EQ(Finish(), 0);
  EXPECT_EQ(term_->Row(1), " COMPRESS PROG.EXE");
  // Row 12 holds the COM size only when a conversion took place; the summary for a renamed file
  // leaves it blank.
  EXPECT_EQ(term_->Row(12),
            "                       ║     .COM file source:  4429 bytes                ║");
  // Decompression would have left a PROG.OLZ, so this list also shows that it did not happen.
  EXPECT_EQ(work_.Names(), (std::vector<std::string>{"PROG.COM", "PROG.EXE"}));
  EXPECT_EQ(Signature(work_.File("PROG.EXE")), "LZ91");
}

// Without the converter no EXE file comes into being, and the access check stops the run; the
// status says that an outside program could not be run.
TEST_F(PackdeskCom, ConverterMissing) {
  Com("HELLO.COM");
  // Every tool but comtoexe stays reachable, which pins the failure on the converter.
  OnlyOnPath({"lzexe", "upackexe", "unlzexe"});
  Start("packdesk", {"prog.com"});
  // The explanation and the CONVERT heading still appear, because this helper waits for both even
  // though the converter cannot run.
  ExpectExplanation();
  EXPECT_EQ(Finish(), 4);
  EXPECT_TRUE(ShowsRows(*term_, 1, FramedScreen("Can't access file")));
  ExpectClosed();
  EXPECT_EQ(work_.Names(), std::vector<std::string>{"PROG.COM"});
  EXPECT_EQ(work_.Read("PROG.COM"), com_);
  EXPECT_EQ(ModificationTime(work_.File("PROG.COM")), TestStamp());
}

class PackdeskComExe : public PackdeskCom {
 protected:
  // RELOCS.EXE as PROG.COM: the converter refuses it and the question comes up.
  void StartOnExeNamedCom() {
    // Here com_ holds the bytes of an EXE file, despite the name.
    Com("RELOCS.EXE");
    Start("packdesk", {"prog.com"});
    ExpectExplanation();
    ASSERT_TRUE(Await("(or press ESC to quit)"));
    EXPECT_TRUE(ShowsRows(*term_, 1, R"(
 CONVERT PROG.COM with COMTOEXE
────────────────────────────────────────────────────────────────────────────────

COMTOEXE - conversion d'un programme COM en programme EXE
Fichier PROG.COM :
Conversion refusée, ce fichier semble déjà être un fichier EXE.
Aucun fichier n'a été modifié.

                       ╓──────────────────────────────────────────────────╖
                       ║                                                  ║
                       ║                                                  ║
                       ║  Although PROG is designated a .COM file         ║
                       ║  it actually appears to be an .EXE file (has     ║
                       ║  .EXE-style header).  Shall I rename it          ║
                       ║  PROG.EXE and compress it? (Y/N)                 ║
                       ║                                                  ║
                       ║  (or press ESC to quit)                          ║
                       ║                                                  ║
                       ╙──────────────────────────────────────────────────╜
)"));
    // Text on the screen does not prove that the program is ready for an answer. Waiting for the
    // cursor to reach the answer column keeps the tests from typing too early.
    EXPECT_TRUE(term_->WaitForCursor(15, kAnswerColumn, 5s)) << term_->Screen();
  }
  // 27 + the 32 characters of "PROG.EXE and compress it? (Y/N) ".
  static constexpr int kAnswerColumn = 59;
};

TEST_F(PackdeskComExe, AnsweredToRenameAndCompress) {
  StartOnExeNamedCom();
  term_->Type("y");
  EXPECT_EQ(Finish(), 0);
  // The answer word was drawn before the compression screen replaced it.
  EXPECT_NE(term_->output().find("RENAME"), std::string::npos);
  // Row 12 is blank because nothing was converted: the 5120 bytes are those of the renamed file
  // itself. 4266 / 5120 is 83.3%, shown as 83.
  EXPECT_TRUE(ShowsRows(*term_, 1, R"(
 COMPRESS PROG.EXE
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
)"));
  ExpectClosed();
  // PROG.COM is gone, so the file was renamed and not copied.
  EXPECT_EQ(work_.Names(), std::vector<std::string>{"PROG.EXE"});
  EXPECT_EQ(Signature(work_.File("PROG.EXE")), "LZ91");
  EXPECT_EQ(ModificationTime(work_.File("PROG.EXE")), TestStamp());
}

TEST_F(PackdeskComExe, AnsweredToQuit) {
  StartOnExeNamedCom();
  // A capital letter here and a small one in the test above cover both cases of the answer keys.
  term_->Type("N");
  // Declining is a normal end, with status 0.
  EXPECT_EQ(Finish(), 0);
  const Terminal& t = *term_;
  EXPECT_EQ(t.Row(15),
            "                       ║  PROG.EXE and compress it? (Y/N)  QUIT           ║");
  // The answer field is six columns wide, 59 to 64: QUIT with a blank on either side. Column 65
  // must be back in the plain colour.
  for (int column = kAnswerColumn; column < kAnswerColumn + 6; ++column) {
    EXPECT_TRUE(HasAttribute(t, 15, column, kHiliteColor));
  }
  EXPECT_TRUE(HasAttribute(t, 15, kAnswerColumn + 6, kPlainColor));
  EXPECT_EQ(t.Row(17),
            "                       ║  (or press ESC to quit)                          ║");
  ExpectClosed();
  // The rename happens only after a yes, so the file still has its COM name, its bytes and its
  // date.
  EXPECT_EQ(work_.Names(), std::vector<std::string>{"PROG.COM"});
  EXPECT_EQ(work_.Read("PROG.COM"), com_);
  EXPECT_EQ(ModificationTime(work_.File("PROG.COM")), TestStamp());
}

}  // namespace
}  // namespace e2e
