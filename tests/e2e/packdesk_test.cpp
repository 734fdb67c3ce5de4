// SPDX-License-Identifier: MIT
// PACKDESK compressing EXE files as a user runs it: the installed program on a terminal, with
// the installed compressor and unpacker found on the search path.
#include <gtest/gtest.h>

#include <filesystem>

#include "framed_screen.h"
#include "session.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;

// Runs packdesk on a PROG.EXE in the session's work_ directory, answers its questions, and checks
// the exit status, the screen, and the name, bytes and date of what is left. A test lays out the
// file, keeps its bytes if they must be compared later, calls Start, waits for a question before
// typing the answer, and calls Finish before it judges the final screen. The refusal and EXEPACK
// fixtures build on this one and add their own ways of preparing the file or reaching a question.
// Exit status 0 covers both success and quitting at a question, 1 a missing file, 2 a refusal by
// the compressor, and 3 a compression that saved nothing.
class PackdeskCompress : public Session {
 protected:
  // A test program as PROG.EXE in the working directory, dated TestStamp().
  void Prog(const std::string& testdata) {
    work_.CopyIn(std::string(TESTDATA_DIR) + "/" + testdata, "PROG.EXE");
    // A known date, so that finding TestStamp() on the compressed file later shows that the date
    // was put back after the compressor had written it.
    SetModificationTime(work_.File("PROG.EXE"), TestStamp());
  }
};

TEST_F(PackdeskCompress, CompressesTheFileAndGivesItBackItsDate) {
  Prog("RELOCS.EXE");
  Start("packdesk", {"prog"});
  EXPECT_EQ(Finish(), 0);
  const Terminal& t = *term_;
  // The picture of the text and box begins at row 4, which puts the box on rows 9 to 19. Its
  // numbers must agree with each other: 5120 - 854 = 4266, and 4266 / 5120 is 83.3%, shown as 83%.
  EXPECT_TRUE(ShowsRows(t, 1, FramedScreen(" COMPRESS PROG.EXE", 4, R"(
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
)")));
  ExpectClosed();
  // The heading has 18 characters including its leading blank, so its colour covers columns 1 to
  // 19 and the plain colour starts at 20.
  EXPECT_TRUE(HasAttribute(t, 1, 1, kHiliteColor));   // heading
  EXPECT_TRUE(HasAttribute(t, 1, 19, kHiliteColor));  // its closing blank
  EXPECT_TRUE(HasAttribute(t, 1, 20, kPlainColor));
  EXPECT_TRUE(HasAttribute(t, 2, 1, kBrightColor));  // separators
  EXPECT_TRUE(HasAttribute(t, 24, 80, kBrightColor));
  EXPECT_TRUE(HasAttribute(t, 4, 1, kWindowColor));  // the compressor's text
  EXPECT_TRUE(HasAttribute(t, 23, 1, kWindowColor));
  // Top left and bottom right corners: 23 columns lie before the frame, then 50 rule characters
  // between the corners at columns 24 and 75.
  EXPECT_TRUE(HasAttribute(t, 9, 24, kBrightColor));  // box frame
  EXPECT_TRUE(HasAttribute(t, 19, 75, kBrightColor));
  EXPECT_TRUE(HasAttribute(t, 11, 30, kPlainColor));   // box inside
  EXPECT_TRUE(HasAttribute(t, 10, 27, kHiliteColor));  // summary heading
  EXPECT_TRUE(HasAttribute(t, 13, 27, kBrightColor));
  EXPECT_TRUE(HasAttribute(t, 17, 27, kBrightColor));

  // A work file or backup left behind by the compressor or by packdesk would show up as a second
  // name.
  EXPECT_EQ(work_.Names(), std::vector<std::string>{"PROG.EXE"});
  EXPECT_EQ(Signature(work_.File("PROG.EXE")), "LZ91");
  // The size on disk must be the one the summary reported, so the box cannot pass with figures
  // that don't belong to the file.
  EXPECT_EQ(std::filesystem::file_size(work_.File("PROG.EXE")), 854u);
  EXPECT_EQ(ModificationTime(work_.File("PROG.EXE")), TestStamp());
}

// Every form of the name comes down to PROG: the heading names PROG.EXE and that file is
// compressed.
TEST_F(PackdeskCompress, NameFormsAllCompressProgExe) {
  for (const char* name : {"PROG.EXE", "prog.xyz", "Prog"}) {
    SCOPED_TRACE(name);
    // Each round needs a fresh uncompressed copy, because the round before left PROG.EXE
    // compressed and the compressor refuses such a file.
    Prog("RELOCS.EXE");
    Start("packdesk", {name});
    EXPECT_EQ(Finish(), 0);
    EXPECT_EQ(term_->Row(1), " COMPRESS PROG.EXE");
    EXPECT_TRUE(ShowsRows(*term_, 13, R"(
                       ║   Before compression:  5120 bytes                ║
                       ║    After compression:   854 bytes                ║)"));
    EXPECT_EQ(Signature(work_.File("PROG.EXE")), "LZ91");
  }
}

TEST_F(PackdeskCompress, ReadOnlyHiddenFileIsMadeWritableAndTheNoteShown) {
  Prog("RELOCS.EXE");
  // 0x23 is 0x20 + 0x02 + 0x01, the DOS bits for archive, hidden and read-only. The host's own
  // write permission is taken away separately on the next line.
  SetDosAttributeRecord(work_.File("PROG.EXE"), "0x23");  // hidden, archive
  SetWritable(work_.File("PROG.EXE"), false);             // read-only
  Start("packdesk", {"prog"});
  EXPECT_EQ(Finish(), 0);
  const Terminal& t = *term_;
  EXPECT_EQ(t.Row(1), " COMPRESS PROG.EXE            File attributes changed from read-only.");
  // The note's 39 characters stand in columns 31 to 69, and its colour takes in one blank on each
  // side, hence 30 and 70. Column 29 is still plain.
  EXPECT_TRUE(HasAttribute(t, 1, 30, kBrightColor));
  EXPECT_TRUE(HasAttribute(t, 1, 70, kBrightColor));
  EXPECT_TRUE(HasAttribute(t, 1, 29, kPlainColor));
  EXPECT_EQ(t.Row(17),
            "                       ║   File given original date and time              ║");
  ExpectClosed();

  EXPECT_TRUE(Writable(work_.File("PROG.EXE")));
  // The compressor replaced the file; whatever record it carries now, it is neither hidden
  // nor system.
  std::optional<std::string> record = DosAttributeRecord(work_.File("PROG.EXE"));
  // No record at all is accepted too. Otherwise the mask 0x06 picks hidden (0x02) and system
  // (0x04): the record set at the start would fail, as 0x23 & 0x06 is 2. Base 16 lets stoi read
  // the 0x prefix.
  if (record) {
    EXPECT_EQ(std::stoi(*record, nullptr, 16) & 0x06, 0) << *record;
  }
  EXPECT_EQ(Signature(work_.File("PROG.EXE")), "LZ91");
  EXPECT_EQ(ModificationTime(work_.File("PROG.EXE")), TestStamp());
}

// Prog is not called, so the directory starts empty and must stay empty: a failed run may not
// create PROG.EXE or anything else. Status 1 tells this case from a refusal by the compressor,
// which gives 2.
TEST_F(PackdeskCompress, MissingFileCantBeAccessed) {
  Start("packdesk", {"prog"});
  EXPECT_EQ(Finish(), 1);
  EXPECT_TRUE(ShowsRows(*term_, 1, FramedScreen("Can't access file")));
  ExpectClosed();
  EXPECT_TRUE(work_.Names().empty());
}

// The compressor's three refusals: its own line stays on row 5 and a blinking message on row 19
// says what happened; the file is left as it was and keeps its date.
class PackdeskRefusal;
// One case of the parameterized test. The class is declared ahead of this struct because prepare
// points to one of its members, while the class itself needs the complete Refusal as its parameter
// type.
struct Refusal {
  const char* name;
  void (PackdeskRefusal::*prepare)();  // makes PROG.EXE
  // The exact text of row 5, without a line end; the test adds that.
  const char* compressor_says;
  // Includes the blank at each end, since both are drawn in the blinking colour and the test takes
  // the message's width from this string.
  const char* message;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in its reports
// instead of the struct's raw bytes.
void PrintTo(const Refusal& refusal, std::ostream* out) {
  *out << refusal.name;
}

// The preparing methods are public because their addresses are taken outside the class, in the
// list of cases below.
class PackdeskRefusal : public PackdeskCompress, public ::testing::WithParamInterface<Refusal> {
 public:
  void CompressedTwice() {
    Prog("RELOCS.EXE");
    // This first run must succeed, so that the run under test meets a file that already carries
    // the compressor's signature.
    ASSERT_EQ(RunPackdesk({"prog"}), 0);
  }
  void TextFile() { work_.Write("PROG.EXE", "This is a text file, not a program.\r\n"); }
};

TEST_P(PackdeskRefusal, EndsWithTheMessageAndLeavesTheFile) {
  const Refusal& c = GetParam();
  (this->*c.prepare)();
  // Dated after the preparation, because preparing writes the file and would change the date. The
  // bytes are read at this point for the same reason: they are the state that the refusal must
  // preserve.
  SetModificationTime(work_.File("PROG.EXE"), TestStamp());
  const std::string before = work_.Read("PROG.EXE");
  Start("packdesk", {"prog"});
  EXPECT_EQ(Finish(), 2);
  const Terminal& t = *term_;
  EXPECT_TRUE(ShowsRows(t, 1,
                        std::string(" COMPRESS PROG.EXE\n") +
                            "────────────────────────────────────────"
                            "────────────────────────────────────────\n"
                            "\n"
                            "LZEXE 0.91 : compactage de PROG.EXE\n" +
                            c.compressor_says + "\n"));
  // Fourteen line ends make thirteen rows, because a picture's first line end is dropped: 6 + 13 -
  // 1 = 18.
  EXPECT_TRUE(ShowsRows(t, 6, std::string(14, '\n')));  // rows 6 to 18 blank
  // Row gives the text without its closing blank, so one is added before comparing with the
  // message.
  EXPECT_EQ(t.Row(19) + " ", c.message);
  EXPECT_TRUE(HasAttribute(t, 19, 1, kHiliteColor + kBlink));
  // The message is plain ASCII, so its length in bytes is also its last column: 42 for the
  // NotAnExe message, where the closing blank stands.
  EXPECT_TRUE(
      HasAttribute(t, 19, static_cast<int>(std::string(c.message).size()), kHiliteColor + kBlink));
  ExpectClosed();
  EXPECT_EQ(work_.Names(), std::vector<std::string>{"PROG.EXE"});
  EXPECT_EQ(work_.Read("PROG.EXE"), before);
  EXPECT_EQ(ModificationTime(work_.File("PROG.EXE")), TestStamp());
}

INSTANTIATE_TEST_SUITE_P(
    Compressor, PackdeskRefusal,
    ::testing::Values(Refusal{"AlreadyCompressed", &PackdeskRefusal::CompressedTwice,
                              "Ce fichier a déjà été compacté par LZEXE (LZ91).",
                              " CAN'T PROCEED.  FILE PROG.EXE IS ALREADY COMPRESSED. "},
                      Refusal{"NotAnExe", &PackdeskRefusal::TextFile,
                              "Ce fichier n'est pas un fichier .EXE.",
                              " CAN'T PROCEED.  THIS IS NOT AN EXE FILE. "}),
    [](const ::testing::TestParamInfo<Refusal>& refusal) {
      // This becomes part of the test's name, so a new case's name may hold only letters and
      // digits and must differ from the others.
      return std::string(refusal.param.name);
    });

// The overlay warning, as OVERLAY.EXE (data behind its image) brings it up.
constexpr const char* kOverlayDialog = R"(
LZEXE 0.91 : compactage de PROG.EXE
Sa taille est de 5840 octets, mais l'en-tête n'en déclare que 3280
Les données en plus (overlays ?) resteront après l'image.
Voulez-vous arrêter ? (O/N) O
Arrêt demandé : fichier inchangé.
                       ╓──────────────────────────────────────────────────╖
                       ║                                                  ║
                       ║  This file seems to use overlays. 5840           ║
                       ║  bytes were counted; I expected 3280 bytes.      ║
                       ║                                                  ║
                       ║  Compression might work if difference is small.  ║
                       ║                                                  ║
                       ║  Should I stop? (Y/N):                           ║
                       ║                                                  ║
                       ║                                                  ║
                       ╙──────────────────────────────────────────────────╜
)";

// Y and Esc stop: " QUIT " behind the question, the file untouched with its date.
TEST_F(PackdeskCompress, OverlayWarningAnsweredToStop) {
  // The second key is the single byte 0x1B that a terminal sends for Esc. Both rounds must give
  // the same result, apart from the trace label.
  for (const char* key : {"y", "\x1b"}) {
    SCOPED_TRACE(key[0] == 'y' ? "Y" : "Esc");
    Prog("OVERLAY.EXE");
    const std::string before = work_.Read("PROG.EXE");
    Start("packdesk", {"prog"});
    // Typing has to wait for the question, and the rest of the round has no meaning without it, so
    // a timeout ends the test here.
    ASSERT_TRUE(Await("Should I stop? (Y/N):"));
    const Terminal& t = *term_;
    // Drawn from row 4, so the question falls on row 16. The O on the compressor's own question
    // shows that its first run has already stopped with the file unchanged, before the user is
    // asked anything.
    EXPECT_TRUE(ShowsRows(t, 4, kOverlayDialog));
    EXPECT_EQ(t.Row(25), "                               PACKDESK, v 3.00");
    EXPECT_TRUE(HasAttribute(t, 25, 29, kHiliteColor));
    EXPECT_TRUE(HasAttribute(t, 25, 50, kHiliteColor));
    EXPECT_TRUE(HasAttribute(t, 11, 27, kBrightColor));
    EXPECT_TRUE(HasAttribute(t, 16, 27, kBrightColor));
    // The question ends at column 47 and the cursor waits at 50, where the answer word will begin.
    EXPECT_TRUE(term_->WaitForCursor(16, 50, 5s)) << t.Screen();
    term_->Type(key);
    EXPECT_EQ(Finish(), 0);
    EXPECT_EQ(t.Row(16),
              "                       ║  Should I stop? (Y/N):   QUIT                    ║");
    // The answer word with its blanks takes six cells, 50 to 55, with the letters in 51 to 54.
    // Column 56 shows that the colour ends there.
    for (int column = 50; column <= 55; ++column) {
      EXPECT_TRUE(HasAttribute(t, 16, column, kHiliteColor));
    }
    EXPECT_TRUE(HasAttribute(t, 16, 56, kPlainColor));
    ExpectClosed();
    EXPECT_EQ(work_.Names(), std::vector<std::string>{"PROG.EXE"});
    EXPECT_EQ(work_.Read("PROG.EXE"), before);
    EXPECT_EQ(ModificationTime(work_.File("PROG.EXE")), TestStamp());
  }
}

// N goes on: the compressor runs again and compresses. The file was read-only, so the first
// compression screen carries the note, and the second one does not repeat it.
TEST_F(PackdeskCompress, OverlayWarningAnsweredToContinue) {
  Prog("OVERLAY.EXE");
  SetWritable(work_.File("PROG.EXE"), false);
  Start("packdesk", {"prog"});
  ASSERT_TRUE(Await("Should I stop? (Y/N):"));
  const Terminal& t = *term_;
  EXPECT_EQ(t.Row(1), " COMPRESS PROG.EXE            File attributes changed from read-only.");
  // A capital letter here, while other tests type small ones, so both cases of the answer keys are
  // covered.
  term_->Type("N");
  EXPECT_EQ(Finish(), 0);
  // The answer word was drawn before the second compression screen replaced it.
  EXPECT_NE(term_->output().find("CONTINUE"), std::string::npos);
  // The overlay lines push the compressor's text down to row 10, where the box on rows 9 to 19
  // covers it from column 24 on. That is why the last line stops after the 23 characters of
  // "Fichier compacté : PROG". The saving is 5840 - 3196 = 2644, or 45.3%, shown as 45%.
  EXPECT_TRUE(ShowsRows(t, 1, R"(
 COMPRESS PROG.EXE
────────────────────────────────────────────────────────────────────────────────

LZEXE 0.91 : compactage de PROG.EXE
Sa taille est de 5840 octets, mais l'en-tête n'en déclare que 3280
Les données en plus (overlays ?) resteront après l'image.
Voulez-vous arrêter ? (O/N) N
Passage de 5840 à 3196 octets.
Gain: 2644 octets (45%)╓──────────────────────────────────────────────────╖
Fichier compacté : PROG║   SUMMARY:  PROG.EXE                             ║
                       ║                                                  ║
                       ║                                                  ║
                       ║   Before compression:  5840 bytes                ║
                       ║    After compression:  3196 bytes                ║
                       ║       Size reduction:  2644 bytes (45%)          ║
                       ║                                                  ║
                       ║   File given original date and time              ║
                       ║                                                  ║
                       ╙──────────────────────────────────────────────────╜
)"));
  ExpectClosed();
  EXPECT_TRUE(Writable(work_.File("PROG.EXE")));
  EXPECT_EQ(Signature(work_.File("PROG.EXE")), "LZ91");
  EXPECT_EQ(std::filesystem::file_size(work_.File("PROG.EXE")), 3196u);
  EXPECT_EQ(ModificationTime(work_.File("PROG.EXE")), TestStamp());
}

// Holds the box alone, to be compared from row 9, which puts the question on row 16 as in the
// overlay dialog. The compressor's text above it is checked separately.
constexpr const char* kExepackDialog = R"(
                       ╓──────────────────────────────────────────────────╖
                       ║                                                  ║
                       ║  File seems to have been previously compressed   ║
                       ║  with Microsoft's EXEPACK.  Unpacking it first   ║
                       ║  with T. Varnode's UPACKEXE will allow LZEXE to  ║
                       ║  compress it even more.                          ║
                       ║                                                  ║
                       ║  Should I unpack it now? (Y/N):                  ║
                       ║  (or press ESC to quit)                          ║
                       ║                                                  ║
                       ╙──────────────────────────────────────────────────╜
)";

// Brings each test to the same open question, so that the tests differ in the key they type and in
// what must follow from it.
class PackdeskExepack : public PackdeskCompress {
 protected:
  // Starts on the EXEPACK-packed RELOCS.EXE and waits for the question.
  void StartOnPackedFile() {
    Prog("packed16/RELOCS.EXE");
    // Must be read before packdesk starts, since the run may replace PROG.EXE.
    packed_ = work_.Read("PROG.EXE");
    Start("packdesk", {"prog"});
    ASSERT_TRUE(Await("Should I unpack it now? (Y/N):"));
    EXPECT_TRUE(ShowsRows(*term_, 9, kExepackDialog));
    EXPECT_EQ(term_->Row(5), "Ce fichier a été compacté avec EXEPACK (c) Microsoft.");
    // The question ends at column 56, so the cursor waits three columns further on, the same gap
    // as after the overlay question.
    EXPECT_TRUE(term_->WaitForCursor(16, 59, 5s)) << term_->Screen();
  }
  // The bytes of PROG.EXE as packed. After unpacking they must be found in PROG.OPK, and after the
  // other answers still in PROG.EXE.
  std::string packed_;
};

// Y unpacks with UPACKEXE: the packed copy is kept as PROG.OPK, the unpacked program is
// compressed, and the summary says where it came from.
TEST_F(PackdeskExepack, AnsweredToUnpack) {
  StartOnPackedFile();
  term_->Type("y");
  EXPECT_EQ(Finish(), 0);
  const Terminal& t = *term_;
  // The saving is counted from the unpacked size, not from the packed source: 5104 - 854 = 4250,
  // which is 83.3% of 5104. Measured from 976 it would be a mere 122 bytes.
  EXPECT_TRUE(ShowsRows(t, 1, R"(
 COMPRESS PROG.EXE
────────────────────────────────────────────────────────────────────────────────

LZEXE 0.91 : compactage de PROG.EXE
Passage de 5104 à 854 octets.
Gain: 4250 octets (83%)
Fichier compacté : PROG.EXE

                       ╓──────────────────────────────────────────────────╖
                       ║   SUMMARY:  PROG.EXE                             ║
                       ║                                                  ║
                       ║     EXEPACKed source:  976 bytes                 ║
                       ║        Unpacked size:  5104 bytes                ║
                       ║    After compression:   854 bytes                ║
                       ║       Size reduction:  4250 bytes (83%)          ║
                       ║                                                  ║
                       ║   File given original date and time              ║
                       ║                                                  ║
                       ╙──────────────────────────────────────────────────╜
)"));
  ExpectClosed();
  EXPECT_EQ(work_.Names(), (std::vector<std::string>{"PROG.EXE", "PROG.OPK"}));
  EXPECT_EQ(work_.Read("PROG.OPK"), packed_);
  EXPECT_EQ(Signature(work_.File("PROG.EXE")), "LZ91");
  EXPECT_EQ(ModificationTime(work_.File("PROG.EXE")), TestStamp());
}

// N compresses the packed file as it is; here that does not pay, and the summary says so.
TEST_F(PackdeskExepack, AnsweredNotToUnpack) {
  StartOnPackedFile();
  term_->Type("n");
  // Status 3 lets a caller tell a compression that brought no gain from a refusal or a success,
  // although the compressor did run to its end.
  EXPECT_EQ(Finish(), 3);
  EXPECT_NE(term_->output().find("DON'T UNPACK"), std::string::npos);
  const Terminal& t = *term_;
  // The result would be larger: 976 - 1163 = -187, which is -19.2% of 976, shown as -19%. The line
  // about the original date is absent from this box, and the file keeps its packed contents, as
  // checked below.
  EXPECT_TRUE(ShowsRows(t, 1, R"(
 COMPRESS PROG.EXE
────────────────────────────────────────────────────────────────────────────────

LZEXE 0.91 : compactage de PROG.EXE
Ce fichier a été compacté avec EXEPACK (c) Microsoft.
Voulez-vous arrêter ? (O/N) N
Passage de 976 à 1163 octets.
Gain: -187 octets (-19%)
Compression pas assez e╓──────────────────────────────────────────────────╖
                       ║   SUMMARY:  PROG.EXE                             ║
                       ║                                                  ║
                       ║                                                  ║
                       ║   Before compression:  976 bytes                 ║
                       ║    After compression:  1163 bytes                ║
                       ║       Size reduction:  -187 bytes (-19%)         ║
                       ║                                                  ║
                       ║                                                  ║
                       ║           COMPRESSION WAS UNSUCCESSFUL.          ║
                       ╙──────────────────────────────────────────────────╜
)"));
  // The words fill columns 36 to 64, and the blinking colour adds one blank on each side.
  EXPECT_TRUE(HasAttribute(t, 18, 35, kHiliteColor + kBlink));
  EXPECT_TRUE(HasAttribute(t, 18, 65, kHiliteColor + kBlink));
  EXPECT_TRUE(HasAttribute(t, 18, 66, kPlainColor));
  ExpectClosed();
  EXPECT_EQ(work_.Names(), std::vector<std::string>{"PROG.EXE"});
  EXPECT_EQ(work_.Read("PROG.EXE"), packed_);
  EXPECT_EQ(ModificationTime(work_.File("PROG.EXE")), TestStamp());
}

TEST_F(PackdeskExepack, EscQuits) {
  StartOnPackedFile();
  term_->Type("\x1b");
  // Esc gives up the whole run, unlike n, which goes on to compress the packed file. Choosing to
  // quit is no failure, hence 0.
  EXPECT_EQ(Finish(), 0);
  const Terminal& t = *term_;
  EXPECT_EQ(t.Row(16),
            "                       ║  Should I unpack it now? (Y/N):   QUIT           ║");
  // The answer word starts where the cursor waited: 59 to 64 with its two blanks.
  EXPECT_TRUE(HasAttribute(t, 16, 59, kHiliteColor));
  EXPECT_TRUE(HasAttribute(t, 16, 64, kHiliteColor));
  ExpectClosed();
  EXPECT_EQ(work_.Names(), std::vector<std::string>{"PROG.EXE"});
  EXPECT_EQ(work_.Read("PROG.EXE"), packed_);
  EXPECT_EQ(ModificationTime(work_.File("PROG.EXE")), TestStamp());
}

// Both dialogs in one run, which takes three compressor runs of the installed compressor on the
// packed OVERLAY.EXE: the first stops at the overlay question; the second answers it and stops at
// the EXEPACK question that follows, so that the unpack offer comes up; the third compresses the
// unpacked program. The real unpacker reports the internal overlays it leaves out.
TEST_F(PackdeskCompress, OverlayAndExepackDialogsInOneRun) {
  Prog("packed16/OVERLAY.EXE");
  const std::string packed = work_.Read("PROG.EXE");
  Start("packdesk", {"prog"});
  ASSERT_TRUE(Await("Should I stop? (Y/N):"));
  // The gap is the data behind the image: 3232 - 672 = 2560 bytes, the same amount as in the
  // unpacked OVERLAY.EXE, where it is 5840 - 3280.
  EXPECT_EQ(term_->Row(11),
            "                       ║  This file seems to use overlays. 3232           ║");
  EXPECT_EQ(term_->Row(12),
            "                       ║  bytes were counted; I expected 672 bytes.       ║");
  term_->Type("n");
  ASSERT_TRUE(Await("Should I unpack it now? (Y/N):"));
  // The box stands over what the second compressor run wrote, its EXEPACK report among it.
  EXPECT_NE(term_->Screen().find("Ce fichier a été compacté avec EXEPACK (c) Microsoft."),
            std::string::npos)
      << term_->Screen();
  // Both boxes put their first text line on row 11, so this shows that the new dialog has replaced
  // the overlay warning there.
  EXPECT_NE(term_->Row(11).find("File seems to have been previously compressed"),
            std::string::npos);
  term_->Type("y");
  ASSERT_TRUE(Await("Internal overlays detected."));
  // Taken once the warning has been seen, so the time measured from here can be a little shorter
  // than the time it really stands.
  const auto warned = std::chrono::steady_clock::now();
  EXPECT_TRUE(term_->CursorVisible());  // shown since the EXEPACK question
  EXPECT_TRUE(ShowsRows(*term_, 1, R"(
 UNPACK PROG with UPACKEXE
────────────────────────────────────────────────────────────────────────────────

UPACKEXE - décompactage des programmes EXEPACK
PROG.EXE : en-tête EXEPACK de 16 octets, 1 relocations.
Ce fichier EXE fait 3232 octets alors qu'il devrait faire 672 octets
Les données en fin de fichier (overlays internes) ne sont pas recopiées.
PROG.EXE décompacté : 3264 octets (compacté : 3232 octets).
Le programme compacté e╓──────────────────────────────────────────────────╖
                       ║                                                  ║
                       ║  Internal overlays detected.  3232 bytes         ║
                       ║  were counted, but I expected 672 bytes.         ║
                       ║  Since Ver. 1.0 of UPACKEXE does not allow       ║
                       ║  copying of internal overlays, your program      ║
                       ║  might not work correctly.                       ║
                       ║                                                  ║
                       ║  Proceeding now with LZEXE compression.          ║
                       ║                                                  ║
                       ╙──────────────────────────────────────────────────╜
)"));
  // No key is typed after the warning: packdesk must go on by itself. The longer limit leaves room
  // for the warning's pause and the last compressor run.
  ASSERT_TRUE(Await("SUMMARY:", 15s));
  // A lower bound, so that the user has time to read the warning before the compression screen
  // replaces it.
  EXPECT_GE(std::chrono::steady_clock::now() - warned, 4500ms);
  EXPECT_EQ(Finish(), 0);
  const Terminal& t = *term_;
  EXPECT_EQ(t.Row(1), " COMPRESS PROG.EXE");
  // The source size counts the overlay, while the unpacked size below it is for a program from
  // which the overlay has been left out.
  EXPECT_EQ(t.Row(12),
            "                       ║     EXEPACKed source:  3232 bytes                ║");
  EXPECT_EQ(t.Row(13),
            "                       ║        Unpacked size:  3264 bytes                ║");
  EXPECT_EQ(t.Row(17),
            "                       ║   File given original date and time              ║");
  ExpectClosed();
  EXPECT_EQ(work_.Names(), (std::vector<std::string>{"PROG.EXE", "PROG.OPK"}));
  // The kept copy must be complete, since it still holds the 2560 bytes of overlay that are
  // missing from the new PROG.EXE.
  EXPECT_EQ(work_.Read("PROG.OPK"), packed);
  EXPECT_EQ(Signature(work_.File("PROG.EXE")), "LZ91");
  EXPECT_EQ(ModificationTime(work_.File("PROG.EXE")), TestStamp());
}

// The same run without a terminal, its answers on standard input: no question waits for a key.
TEST_F(PackdeskCompress, OverlayAndExepackDialogsWithoutATerminal) {
  Prog("packed16/OVERLAY.EXE");
  // The answers are used in the order of the questions: n to stopping at the overlay warning, then
  // y to unpacking. Swapped, the y would stop the run at the first question.
  HeadlessRun run = RunHeadless({bin_ + "/packdesk", "prog"}, work_.path(), env_, "ny", 60s);
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_NE(run.out.find("EXEPACKed source:  3232 bytes"), std::string::npos) << run.out;
  // PROG.OPK shows that the second answer was taken as yes; without unpacking no such copy would
  // be made.
  EXPECT_EQ(work_.Names(), (std::vector<std::string>{"PROG.EXE", "PROG.OPK"}));
  EXPECT_EQ(Signature(work_.File("PROG.EXE")), "LZ91");
}

}  // namespace
}  // namespace e2e
