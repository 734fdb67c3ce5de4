// SPDX-License-Identifier: MIT
// UPACKEXE as a program: names, files left behind, messages and exit codes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/scratch_dir.h"
#include "tests/tools/test_support.h"
#include "tools/upackexe/unpack.h"

namespace upackexe {
namespace {

namespace fs = std::filesystem;
using tools::test::Bytes;
using tools::test::ListDir;
using tools::test::ReadBytes;
using tools::test::WriteBytes;

// The folder itself holds plain programs. Its subfolders packed16 and packed18 hold packed ones,
// whose variables block takes 16 or 18 bytes.
const fs::path kTestData = TESTDATA_DIR;
const std::string kUpackexe = UPACKEXE_BIN;
using Names = std::vector<std::string>;
using tools::test::ExpectScreenFriendly;
using tools::test::RowWith;

// The argument has neither the case nor the extension of the file on disk, so this covers both the
// lookup and the names left behind. The result keeps the name relocs.exe, while the kept source
// becomes RELOCS.OLD in upper case.
TEST(UpackexeCli, UnpacksLowerCaseFileNamedInUpperCase) {
  testsupport::ScratchDir dir;
  const Bytes packed = ReadBytes(kTestData / "packed16/RELOCS.EXE");
  WriteBytes(dir.path() / "relocs.exe", packed);
  const tools::test::ToolRun run = tools::test::RunTool(kUpackexe, {"RELOCS"}, dir.path());
  EXPECT_EQ(run.exit_code, 0) << run.output;
  ExpectScreenFriendly(run.output);
  EXPECT_EQ(ListDir(dir.path()), (Names{"RELOCS.OLD", "relocs.exe"}));
  EXPECT_EQ(ReadBytes(dir.path() / "RELOCS.OLD"), packed);
  // The expected bytes come from the same Unpack that is tested in unpack_test.cpp. This line only
  // shows that the program writes them out unchanged.
  EXPECT_EQ(ReadBytes(dir.path() / "relocs.exe"), Unpack(packed).unpacked.exe);
  // The row about surplus bytes belongs to files with data behind the image, so it must be missing
  // here.
  EXPECT_EQ(RowWith(tools::test::Lines(run.output), "octets alors qu'il devrait faire"), nullptr);
}

TEST(UpackexeCli, AcceptsTheNameWithItsExtension) {
  testsupport::ScratchDir dir;
  WriteBytes(dir.path() / "BIG.EXE", ReadBytes(kTestData / "packed18/BIG.EXE"));
  const tools::test::ToolRun run = tools::test::RunTool(kUpackexe, {"BIG.EXE"}, dir.path());
  EXPECT_EQ(run.exit_code, 0) << run.output;
  // The extension is replaced and not added to: BIG.EXE gives BIG.OLD.
  EXPECT_EQ(ListDir(dir.path()), (Names{"BIG.EXE", "BIG.OLD"}));
}

TEST(UpackexeCli, ReportsDataBehindTheImageOnOneRow) {
  testsupport::ScratchDir dir;
  const Bytes packed = ReadBytes(kTestData / "packed18/OVERLAY.EXE");
  WriteBytes(dir.path() / "OVERLAY.EXE", packed);
  const tools::test::ToolRun run = tools::test::RunTool(kUpackexe, {"OVERLAY"}, dir.path());
  EXPECT_EQ(run.exit_code, 0) << run.output;
  ExpectScreenFriendly(run.output);
  const std::vector<std::string> rows = tools::test::Lines(run.output);
  const std::string* row = RowWith(rows, "octets alors qu'il devrait faire");
  // ASSERT and not EXPECT, because the row is dereferenced next.
  ASSERT_NE(row, nullptr) << run.output;
  const std::vector<std::string> tokens = tools::test::Tokens(*row);
  // The phrase fills tokens 5 to 9 (octets, alors, qu'il, devrait, faire), so the two sizes stand
  // at 4 and 10. Rewording the row in front of either number moves these indexes.
  ASSERT_GE(tokens.size(), 11u) << *row;
  const Unpacked u = Unpack(packed).unpacked;
  EXPECT_EQ(tokens[4], std::to_string(packed.size())) << *row;
  EXPECT_EQ(tokens[10], std::to_string(u.expected_size)) << *row;
  // The data behind the image is not copied.
  EXPECT_EQ(ReadBytes(dir.path() / "OVERLAY.EXE"), u.exe);
  // The unpacked file is a 32-byte header and the image, with nothing behind it. The sum works out
  // only if the image already fills whole paragraphs, since LoadExe pads it.
  EXPECT_EQ(tools::test::LoadExe(u.exe).image.size() + 32, u.exe.size());
}

// Refusals and bad input: a message, a non-zero exit code and the directory as it was.
TEST(UpackexeCli, ChangesNothingWhenItCannotUnpack) {
  const Bytes packed = ReadBytes(kTestData / "packed16/RELOCS.EXE");
  Bytes corrupt = packed;
  corrupt[corrupt.size() / 2] ^= 0xFF;
  corrupt[corrupt.size() / 2 + 1] ^= 0xFF;
  // One run of the program: the files put in the directory, the arguments, and the exit code
  // expected.
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, Bytes>> files;
    std::vector<std::string> args;
    int exit_code;
  };
  // Exit code 1 stands for a file that is left alone (nothing to unpack, or an old copy in the
  // way), 2 for one that is damaged or cannot be read, 64 for a wrong number of names. The old
  // copy is prog.old in lower case, so the check for it has to ignore case.
  const std::vector<Case> cases = {
      {"old copy exists", {{"PROG.EXE", packed}, {"prog.old", Bytes{'o', 'l', 'd'}}}, {"PROG"}, 1},
      {"not packed", {{"PROG.EXE", ReadBytes(kTestData / "RELOCS.EXE")}}, {"PROG"}, 1},
      {"not an EXE file", {{"PROG.EXE", Bytes(100, 'x')}}, {"PROG"}, 1},
      {"truncated", {{"PROG.EXE", Bytes(packed.begin(), packed.begin() + 300)}}, {"PROG"}, 2},
      {"header only", {{"PROG.EXE", Bytes(packed.begin(), packed.begin() + 20)}}, {"PROG"}, 2},
      {"missing", {{"OTHER.EXE", packed}}, {"PROG"}, 2},
      {"a directory", {}, {"SUB"}, 2},
      {"no name", {{"PROG.EXE", packed}}, {}, 64},
      {"two names", {{"PROG.EXE", packed}}, {"PROG", "PROG"}, 64},
  };
  for (const Case& c : cases) {
    testsupport::ScratchDir dir;
    // Made for every case, though only "a directory" names it: SUB becomes SUB.EXE, which exists
    // but is no file.
    fs::create_directory(dir.path() / "SUB.EXE");
    for (const auto& [name, data] : c.files) WriteBytes(dir.path() / name, data);
    // Taken after the setup, so that a temporary file or an .OLD left by the run shows up as a
    // difference.
    const Names before = ListDir(dir.path());
    const tools::test::ToolRun run = tools::test::RunTool(kUpackexe, c.args, dir.path());
    EXPECT_EQ(run.exit_code, c.exit_code) << c.name << "\n" << run.output;
    EXPECT_GE(tools::test::Lines(run.output).size(), 2u) << c.name;
    ExpectScreenFriendly(run.output);
    EXPECT_EQ(ListDir(dir.path()), before) << c.name;
    // The listing compares names only; a source overwritten in place would be noticed here.
    for (const auto& [name, data] : c.files) {
      EXPECT_EQ(ReadBytes(dir.path() / name), data) << c.name << ": " << name;
    }
  }
}

TEST(UpackexeCli, CorruptPackedDataIsRefused) {
  // Copy commands turned into an unknown command near the end of the packed data.
  Bytes packed = ReadBytes(kTestData / "packed16/RELOCS.EXE");
  // Shows that the file unpacks before it is damaged, so the refusal below can only come from the
  // changed byte.
  const Result good = Unpack(packed);
  ASSERT_EQ(good.failure, Failure::kNone);
  const tools::test::LoadedExe loaded = tools::test::LoadExe(packed);
  // Header of 32 bytes, then CS paragraphs of packed data up to the variables block. This holds
  // for a packed16 file, which has no skip length to take off.
  const size_t packed_end = 32 + loaded.cs * 16u;
  // The stream is read from its end downwards, behind FFh padding. Stepping over the padding finds
  // the command that is read first.
  size_t last_command = packed_end - 1;
  while (packed[last_command] == 0xFF) --last_command;
  packed[last_command] = 0xB4;
  testsupport::ScratchDir dir;
  WriteBytes(dir.path() / "PROG.EXE", packed);
  const tools::test::ToolRun run = tools::test::RunTool(kUpackexe, {"PROG"}, dir.path());
  EXPECT_EQ(run.exit_code, 2) << run.output;
  EXPECT_NE(run.output.find("corrompues"), std::string::npos) << run.output;
  // No PROG.OLD either: the source must not be renamed before unpacking has succeeded.
  EXPECT_EQ(ListDir(dir.path()), (Names{"PROG.EXE"}));
}

}  // namespace
}  // namespace upackexe
