// SPDX-License-Identifier: MIT
// PACKDESK decompressing with " /U" through the installed UNLZEXE.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <map>

#include "framed_screen.h"
#include "session.h"
#include "tests/tools/lzformat/lz090_writer.h"
#include "tools/common/host_file.h"
#include "tools/lzformat/lz_format.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;

class PackdeskDecompress : public Session {
 protected:
  // PROG.EXE: RELOCS.EXE compressed by the installed compressor, dated TestStamp().
  void CompressedProg() {
    work_.CopyIn(TESTDATA_DIR "/RELOCS.EXE", "PROG.EXE");
    HeadlessRun lzexe = RunHeadless({bin_ + "/lzexe", "PROG"}, work_.path(), env_, "N\n", 30s);
    ASSERT_EQ(lzexe.status, 0) << lzexe.out << lzexe.err;
    ASSERT_EQ(Signature(work_.File("PROG.EXE")), "LZ91");
    SetModificationTime(work_.File("PROG.EXE"), TestStamp());
    compressed_ = work_.Read("PROG.EXE");
  }
  // What the installed decompressor makes of PROG.EXE when run by hand.
  std::string DecompressedByHand() {
    tools_.Write("PROG.EXE", compressed_);
    HeadlessRun unlzexe =
        RunHeadless({bin_ + "/unlzexe", "PROG.EXE", "OUT.EXE"}, tools_.path(), env_, "", 30s);
    EXPECT_EQ(unlzexe.status, 0) << unlzexe.out << unlzexe.err;
    return tools_.Read("OUT.EXE");
  }
  std::string compressed_;
};

TEST_F(PackdeskDecompress, DecompressesAndKeepsTheCompressedFileAsOlz) {
  CompressedProg();
  Start("packdesk", {"prog", "/u"});
  EXPECT_EQ(Finish(), 0);
  const Terminal& t = *term_;
  EXPECT_TRUE(ShowsRows(t, 1, FramedScreen(" DECOMPRESS PROG.EXE", 4, R"(
UNLZEXE: PROG.EXE (LZEXE 0.91) -> $NewTmp$.EXE
Image 5040 bytes, 9 relocations, entry 0000:0000, stack 013B:0200.
File 5104 bytes.


                       ╓──────────────────────────────────────────────────╖
                       ║   SUMMARY:  PROG.EXE                             ║
                       ║                                                  ║
                       ║     LZEXE-packed source:  854 bytes              ║
                       ║       Decompressed size:  5104 bytes             ║
                       ║           Size increase:  4250 bytes             ║
                       ║                                                  ║
                       ║   $NewTmp$.EXE was renamed:  PROG.EXE            ║
                       ║    Source file was renamed:  PROG.OLZ            ║
                       ║                                                  ║
                       ╙──────────────────────────────────────────────────╜
)")));
  ExpectClosed();
  EXPECT_TRUE(HasAttribute(t, 1, 1, kHiliteColor));
  EXPECT_TRUE(HasAttribute(t, 1, 21, kHiliteColor));
  EXPECT_TRUE(HasAttribute(t, 10, 27, kHiliteColor));
  EXPECT_TRUE(HasAttribute(t, 12, 30, kBrightColor));
  EXPECT_TRUE(HasAttribute(t, 17, 30, kBrightColor));

  EXPECT_EQ(work_.Names(), (std::vector<std::string>{"PROG.EXE", "PROG.OLZ"}));
  EXPECT_EQ(work_.Read("PROG.OLZ"), compressed_);
  EXPECT_EQ(work_.Read("PROG.EXE"), DecompressedByHand());
  EXPECT_EQ(work_.Read("PROG.EXE").substr(0, 2), "MZ");
  EXPECT_EQ(std::filesystem::file_size(work_.File("PROG.EXE")), 5104u);
  EXPECT_EQ(ModificationTime(work_.File("PROG.EXE")), TestStamp());
}

// A file in LZEXE 0.90's layout, named with its extension: the same workflow.
TEST_F(PackdeskDecompress, DecompressesVersion090) {
  const tools::FileResult<tools::Bytes> plain = tools::ReadHostFile(TESTDATA_DIR "/RELOCS.EXE");
  ASSERT_TRUE(plain.ok());
  std::vector<uint8_t> packed = lzformat::test::WriteLz090(lzformat::ParseExe(plain.value()));
  compressed_.assign(packed.begin(), packed.end());
  work_.Write("PROG.EXE", compressed_);
  SetModificationTime(work_.File("PROG.EXE"), TestStamp());
  Start("packdesk", {"PROG.EXE", "/U"});
  EXPECT_EQ(Finish(), 0);
  const Terminal& t = *term_;
  EXPECT_EQ(t.Row(1), " DECOMPRESS PROG.EXE");
  EXPECT_EQ(t.Row(4), "UNLZEXE: PROG.EXE (LZEXE 0.90) -> $NewTmp$.EXE");
  EXPECT_EQ(t.Row(10),
            "                       ║   SUMMARY:  PROG.EXE                             ║");
  EXPECT_EQ(t.Row(16),
            "                       ║   $NewTmp$.EXE was renamed:  PROG.EXE            ║");
  ExpectClosed();
  EXPECT_EQ(work_.Names(), (std::vector<std::string>{"PROG.EXE", "PROG.OLZ"}));
  EXPECT_EQ(work_.Read("PROG.OLZ"), compressed_);
  EXPECT_EQ(work_.Read("PROG.EXE"), DecompressedByHand());
  EXPECT_EQ(ModificationTime(work_.File("PROG.EXE")), TestStamp());
}

// The decompressor's refusal stays on the screen; nothing is renamed.
TEST_F(PackdeskDecompress, FileThatIsNotCompressed) {
  work_.CopyIn(TESTDATA_DIR "/RELOCS.EXE", "PROG.EXE");
  SetModificationTime(work_.File("PROG.EXE"), TestStamp());
  const std::string before = work_.Read("PROG.EXE");
  Start("packdesk", {"prog", "/u"});
  EXPECT_EQ(Finish(), 2);
  EXPECT_TRUE(ShowsRows(*term_, 1, FramedScreen(" DECOMPRESS PROG.EXE", 4, R"(
not LZEXE file: PROG.EXE
)")));
  ExpectClosed();
  EXPECT_EQ(work_.Names(), std::vector<std::string>{"PROG.EXE"});
  EXPECT_EQ(work_.Read("PROG.EXE"), before);
  EXPECT_EQ(ModificationTime(work_.File("PROG.EXE")), TestStamp());
}

// Without the decompressor on the search path no temporary file appears; the run says so and
// leaves the file alone.
TEST_F(PackdeskDecompress, DecompressorMissing) {
  CompressedProg();
  OnlyOnPath({"lzexe", "upackexe", "comtoexe"});
  Start("packdesk", {"prog", "/u"});
  EXPECT_EQ(Finish(), 4);
  const Terminal& t = *term_;
  EXPECT_TRUE(ShowsRows(t, 1, FramedScreen(" DECOMPRESS PROG.EXE", 4, R"(
Bad command or file name














 $NewTmp$.EXE WAS NOT WRITTEN.  PROG.EXE WAS NOT DECOMPRESSED.
)")));
  EXPECT_TRUE(HasAttribute(t, 19, 2, kHiliteColor + kBlink));
  ExpectClosed();
  EXPECT_EQ(work_.Names(), std::vector<std::string>{"PROG.EXE"});
  EXPECT_EQ(work_.Read("PROG.EXE"), compressed_);
  EXPECT_EQ(ModificationTime(work_.File("PROG.EXE")), TestStamp());
}

// A file under the temporary name, whoever's it is, refuses the run before anything changes.
TEST_F(PackdeskDecompress, TakenTemporaryNameIsRefused) {
  CompressedProg();
  struct Case {
    std::string name;
    std::vector<std::string> args;
    std::string taken;  // the file that holds the temporary name
    std::string row19;
  };
  const std::vector<Case> cases = {
      {"the program itself",
       {"$NewTmp$", "/U"},
       "$NewTmp$.EXE",
       " $NewTmp$.EXE ALREADY EXISTS.  $NewTmp$.EXE WAS NOT DECOMPRESSED."},
      {"a read-only left-over",
       {"prog", "/u"},
       "$NEWTMP$.exe",
       " $NewTmp$.EXE ALREADY EXISTS.  PROG.EXE WAS NOT DECOMPRESSED."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const std::string& name : work_.Names()) std::filesystem::remove(work_.File(name));
    work_.Write(c.taken, compressed_);
    SetModificationTime(work_.File(c.taken), TestStamp());
    if (c.taken != "$NewTmp$.EXE") {
      std::filesystem::permissions(work_.File(c.taken), std::filesystem::perms(0444));
      work_.Write("PROG.EXE", compressed_);
    }
    Start("packdesk", c.args);
    EXPECT_EQ(Finish(), 4);
    EXPECT_EQ(term_->Row(4), "");  // the decompressor did not run
    EXPECT_EQ(term_->Row(19), c.row19);
    ExpectClosed();
    EXPECT_EQ(work_.Read(c.taken), compressed_);
    EXPECT_EQ(ModificationTime(work_.File(c.taken)), TestStamp());
    EXPECT_FALSE(work_.Exists("PROG.OLZ"));
  }
}

// A read-only backup that cannot be replaced: the run fails, the program is as it was, and the
// decompressed copy is not left behind to refuse the next run.
// A file under the backup name, in any letter case, is the user's: the run stops before the
// decompressor runs, and every file stays as it was.
TEST_F(PackdeskDecompress, AFileUnderTheBackupNameIsNeverTaken) {
  for (const std::string backup : {"PROG.OLZ", "prog.olz"}) {
    SCOPED_TRACE(backup);
    for (const std::string& name : work_.Names()) std::filesystem::remove(work_.File(name));
    CompressedProg();
    work_.Write(backup, "the user's own notes");
    std::filesystem::permissions(work_.File(backup), std::filesystem::perms(0444));
    Start("packdesk", {"prog", "/u"});
    EXPECT_EQ(Finish(), 4);
    EXPECT_EQ(term_->Row(4), "");  // the decompressor did not run
    EXPECT_EQ(term_->Row(19), " PROG.OLZ ALREADY EXISTS.  PROG.EXE WAS NOT DECOMPRESSED.");
    std::vector<std::string> names = {"PROG.EXE", backup};
    std::sort(names.begin(), names.end());
    EXPECT_EQ(work_.Names(), names);
    EXPECT_EQ(work_.Read("PROG.EXE"), compressed_);
    EXPECT_EQ(work_.Read(backup), "the user's own notes");
    EXPECT_EQ(ModificationTime(work_.File("PROG.EXE")), TestStamp());
  }
}

// Two decompressions at once in one directory: each run either decompresses its own program or,
// finding the temporary name taken, is refused with everything left as it was. No program ever
// gets the other's code, and no temporary file is left behind.
TEST_F(PackdeskDecompress, TwoRunsAtOnceNeverMixTheirFiles) {
  constexpr int kRounds = 24;
  const std::vector<std::string> progs = {"PROGA", "PROGB"};
  const std::vector<std::string> sources = {TESTDATA_DIR "/RELOCS.EXE", TESTDATA_DIR "/BIG.EXE"};
  std::map<std::string, std::string> compressed, expanded;
  for (size_t i = 0; i < progs.size(); ++i) {
    const std::string& prog = progs[i];
    tools_.CopyIn(sources[i], prog + ".EXE");
    HeadlessRun lzexe = RunHeadless({bin_ + "/lzexe", prog}, tools_.path(), env_, "N\n", 30s);
    ASSERT_EQ(lzexe.status, 0) << lzexe.out << lzexe.err;
    compressed[prog] = tools_.Read(prog + ".EXE");
    HeadlessRun unlzexe = RunHeadless({bin_ + "/unlzexe", prog + ".EXE", prog + ".OUT"},
                                      tools_.path(), env_, "", 30s);
    ASSERT_EQ(unlzexe.status, 0) << unlzexe.out << unlzexe.err;
    expanded[prog] = tools_.Read(prog + ".OUT");
  }
  ASSERT_NE(expanded["PROGA"], expanded["PROGB"]);
  const std::string both =
      "for p in PROGA PROGB; do (packdesk $p /U >/dev/null 2>&1; echo $p $?) & "
      "done; wait";
  int refused = 0;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    for (const std::string& name : work_.Names()) std::filesystem::remove(work_.File(name));
    for (const std::string& prog : progs) work_.Write(prog + ".EXE", compressed[prog]);
    HeadlessRun run = RunHeadless({"/bin/sh", "-c", both}, work_.path(), env_, "", 60s);
    ASSERT_EQ(run.status, 0) << run.err;
    std::vector<std::string> names = {"PROGA.EXE", "PROGB.EXE"};
    for (const std::string& prog : progs) {
      bool done = run.out.find(prog + " 0\n") != std::string::npos;
      bool refusal = run.out.find(prog + " 4\n") != std::string::npos;
      ASSERT_TRUE(done || refusal) << run.out;
      if (done) {
        EXPECT_EQ(work_.Read(prog + ".EXE"), expanded[prog]) << prog;
        EXPECT_EQ(work_.Read(prog + ".OLZ"), compressed[prog]) << prog;
        names.push_back(prog + ".OLZ");
      } else {
        ++refused;
        EXPECT_EQ(work_.Read(prog + ".EXE"), compressed[prog]) << prog;
      }
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(work_.Names(), names);
  }
  std::cout << refused << " of " << 2 * kRounds << " runs found the temporary name taken\n";
}

}  // namespace
}  // namespace e2e
