// UPACKEXE and COMTOEXE as programs: names, files left behind, messages and exit codes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dos_harness.h"
#include "test_support.h"
#include "tools/comtoexe/convert.h"
#include "tools/upackexe/unpack.h"

namespace {

namespace fs = std::filesystem;
using toolstest::Bytes;
using toolstest::ListDir;
using toolstest::ReadBytes;
using toolstest::WriteBytes;

// The paths come from macros that the build must define. The tools run as separate programs, while
// the bytes to expect are computed in this process by upackexe::Unpack and comtoexe::Convert.
const fs::path kTestData = TESTDATA_DIR;
const std::string kUpackexe = UPACKEXE_BIN;
const std::string kComtoexe = COMTOEXE_BIN;
// The front end reads screen rows 4 to 20 after a child has run.
constexpr size_t kMaxRows = 12;

using Names = std::vector<std::string>;

// Output that the front end can read: few rows, none wider than the screen.
void ExpectScreenFriendly(const std::string& output) {
  // The whole output goes into the failure message, since a row count alone would not show what
  // was printed.
  const std::vector<std::string> rows = toolstest::Lines(output);
  EXPECT_LE(rows.size(), kMaxRows) << output;
  for (const std::string& row : rows) EXPECT_LE(toolstest::Columns(row), 80u) << row;
}

// The pointer returned points into rows, so the vector must outlive it. A caller that reads the
// row keeps the vector in a variable; passing a temporary works only where the result is compared
// with nullptr in the same expression.
const std::string* RowWith(const std::vector<std::string>& rows, const std::string& phrase) {
  for (const std::string& row : rows) {
    if (row.find(phrase) != std::string::npos) return &row;
  }
  return nullptr;
}

// The name is typed without its extension and in the other case, so both the added .EXE and the
// search that ignores case are needed to find relocs.exe.
TEST(UpackexeCli, UnpacksLowerCaseFileNamedInUpperCase) {
  dostest::ScratchDir dir;
  const Bytes packed = ReadBytes(kTestData / "packed16/RELOCS.EXE");
  WriteBytes(dir.path() / "relocs.exe", packed);
  const toolstest::ToolRun run = toolstest::RunTool(kUpackexe, {"RELOCS"}, dir.path());
  EXPECT_EQ(run.exit_code, 0) << run.output;
  ExpectScreenFriendly(run.output);
  // The kept copy takes the name as typed, RELOCS.OLD, while the unpacked program stays under the
  // spelling found on disk. The expected list is in byte order, where capitals come before small
  // letters.
  EXPECT_EQ(ListDir(dir.path()), (Names{"RELOCS.OLD", "relocs.exe"}));
  EXPECT_EQ(ReadBytes(dir.path() / "RELOCS.OLD"), packed);
  EXPECT_EQ(ReadBytes(dir.path() / "relocs.exe"), upackexe::Unpack(packed).unpacked.exe);
  EXPECT_EQ(RowWith(toolstest::Lines(run.output), "octets alors qu'il devrait faire"), nullptr);
}

TEST(UpackexeCli, AcceptsTheNameWithItsExtension) {
  dostest::ScratchDir dir;
  WriteBytes(dir.path() / "BIG.EXE", ReadBytes(kTestData / "packed18/BIG.EXE"));
  const toolstest::ToolRun run = toolstest::RunTool(kUpackexe, {"BIG.EXE"}, dir.path());
  EXPECT_EQ(run.exit_code, 0) << run.output;
  EXPECT_EQ(ListDir(dir.path()), (Names{"BIG.EXE", "BIG.OLD"}));
}

TEST(UpackexeCli, ReportsDataBehindTheImageOnOneRow) {
  dostest::ScratchDir dir;
  const Bytes packed = ReadBytes(kTestData / "packed18/OVERLAY.EXE");
  WriteBytes(dir.path() / "OVERLAY.EXE", packed);
  const toolstest::ToolRun run = toolstest::RunTool(kUpackexe, {"OVERLAY"}, dir.path());
  EXPECT_EQ(run.exit_code, 0) << run.output;
  ExpectScreenFriendly(run.output);
  // Kept in a variable because row points into it until the end of the test.
  const std::vector<std::string> rows = toolstest::Lines(run.output);
  const std::string* row = RowWith(rows, "octets alors qu'il devrait faire");
  // ASSERT rather than EXPECT: the next lines dereference row, and the one after that indexes up
  // to token 10.
  ASSERT_NE(row, nullptr) << run.output;
  const std::vector<std::string> tokens = toolstest::Tokens(*row);
  ASSERT_GE(tokens.size(), 11u) << *row;
  const upackexe::Unpacked u = upackexe::Unpack(packed).unpacked;
  // Counting words from 0, the phrase "octets alors qu'il devrait faire" takes tokens 5 to 9, so
  // the size found stands just before it at 4 and the size expected just after it at 10. A change
  // of wording in front of the phrase shifts both indexes.
  EXPECT_EQ(tokens[4], std::to_string(packed.size())) << *row;
  EXPECT_EQ(tokens[10], std::to_string(u.expected_size)) << *row;
  // The data behind the image is not copied.
  EXPECT_EQ(ReadBytes(dir.path() / "OVERLAY.EXE"), u.exe);
  // A 32-byte header and the loaded image together account for the whole result, so nothing
  // follows the image.
  EXPECT_EQ(toolstest::LoadExe(u.exe).image.size() + 32, u.exe.size());
}

// Refusals and bad input: a message, a non-zero exit code and the directory as it was.
TEST(UpackexeCli, ChangesNothingWhenItCannotUnpack) {
  const Bytes packed = ReadBytes(kTestData / "packed16/RELOCS.EXE");
  Bytes corrupt = packed;
  corrupt[corrupt.size() / 2] ^= 0xFF;
  corrupt[corrupt.size() / 2 + 1] ^= 0xFF;
  // One run: the files put in the directory first, the arguments and the exit code to expect. The
  // name only labels failures.
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, Bytes>> files;
    std::vector<std::string> args;
    int exit_code;
  };
  // Exit code 1 stands for a file that is refused, 2 for one that is missing, unreadable as a
  // program or cut short, and 64 for a wrong number of names. In the first case prog.old blocks
  // PROG.OLD, so the check for a taken name has to ignore case as well.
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
    dostest::ScratchDir dir;
    // Made for every case, so that SUB resolves to something that exists but is not a file. It is
    // also in the listing taken before the run, and so must still be there afterwards.
    fs::create_directory(dir.path() / "SUB.EXE");
    for (const auto& [name, data] : c.files) WriteBytes(dir.path() / name, data);
    // Taken after the setup and before the run; a leftover temporary or .OLD file would show as a
    // difference.
    const Names before = ListDir(dir.path());
    const toolstest::ToolRun run = toolstest::RunTool(kUpackexe, c.args, dir.path());
    EXPECT_EQ(run.exit_code, c.exit_code) << c.name << "\n" << run.output;
    EXPECT_GE(toolstest::Lines(run.output).size(), 2u) << c.name;
    ExpectScreenFriendly(run.output);
    EXPECT_EQ(ListDir(dir.path()), before) << c.name;
    // The listing compares names only, so a file overwritten in place is caught here.
    for (const auto& [name, data] : c.files) {
      EXPECT_EQ(ReadBytes(dir.path() / name), data) << c.name << ": " << name;
    }
  }
}

TEST(UpackexeCli, CorruptPackedDataIsRefused) {
  // Copy commands turned into an unknown command near the end of the packed data.
  Bytes packed = ReadBytes(kTestData / "packed16/RELOCS.EXE");
  // The untouched file must unpack, or the refusal below would prove nothing about the byte that
  // is changed.
  const upackexe::Result good = upackexe::Unpack(packed);
  ASSERT_EQ(good.failure, upackexe::Failure::kNone);
  const toolstest::LoadedExe loaded = toolstest::LoadExe(packed);
  // The image starts behind the 32-byte header and the packed data ends where the code segment
  // begins, cs paragraphs of 16 bytes further on. With cs = 0x10 that gives 32 + 256 = 288.
  const size_t packed_end = 32 + loaded.cs * 16u;
  // The search runs backwards from the last byte before the code segment and passes over 0xFF
  // filler, so the byte replaced is the last one that is not 0xFF.
  size_t last_command = packed_end - 1;
  while (packed[last_command] == 0xFF) --last_command;
  packed[last_command] = 0xB4;
  dostest::ScratchDir dir;
  WriteBytes(dir.path() / "PROG.EXE", packed);
  const toolstest::ToolRun run = toolstest::RunTool(kUpackexe, {"PROG"}, dir.path());
  EXPECT_EQ(run.exit_code, 2) << run.output;
  // A missing file also gives exit code 2; the word in the message shows that the packed data was
  // the reason.
  EXPECT_NE(run.output.find("corrompues"), std::string::npos) << run.output;
  EXPECT_EQ(ListDir(dir.path()), (Names{"PROG.EXE"}));
}

// Unlike UPACKEXE, this tool takes both names in full and leaves the source where it is, so no
// .OLD copy is expected.
TEST(ComtoexeCli, ConvertsLowerCaseFileNamedInUpperCase) {
  dostest::ScratchDir dir;
  const Bytes com = ReadBytes(kTestData / "HELLO.COM");
  WriteBytes(dir.path() / "hello.com", com);
  const toolstest::ToolRun run =
      toolstest::RunTool(kComtoexe, {"HELLO.COM", "HELLO.EXE"}, dir.path());
  EXPECT_EQ(run.exit_code, 0) << run.output;
  ExpectScreenFriendly(run.output);
  // The source keeps its small letters and the new file gets the name as typed.
  EXPECT_EQ(ListDir(dir.path()), (Names{"HELLO.EXE", "hello.com"}));
  EXPECT_EQ(ReadBytes(dir.path() / "hello.com"), com);
  EXPECT_EQ(ReadBytes(dir.path() / "HELLO.EXE"), comtoexe::Convert(com).exe);
}

// The source has a .COM name but the contents of an EXE file, so the refusal has to come from the
// contents.
TEST(ComtoexeCli, RefusesAnExeFileOnOneRow) {
  dostest::ScratchDir dir;
  const Bytes exe = ReadBytes(kTestData / "RELOCS.EXE");
  WriteBytes(dir.path() / "PROG.COM", exe);
  const toolstest::ToolRun run =
      toolstest::RunTool(kComtoexe, {"PROG.COM", "PROG.EXE"}, dir.path());
  EXPECT_EQ(run.exit_code, 1) << run.output;
  ExpectScreenFriendly(run.output);
  // The accented letters as UTF-8 bytes: é = C3 A9, à = C3 A0, ê = C3 AA.
  EXPECT_NE(
      RowWith(toolstest::Lines(run.output), "semble d\xC3\xA9j\xC3\xA0 \xC3\xAAtre un fichier EXE"),
      nullptr)
      << run.output;
  EXPECT_EQ(ListDir(dir.path()), (Names{"PROG.COM"}));
  EXPECT_EQ(ReadBytes(dir.path() / "PROG.COM"), exe);
}

TEST(ComtoexeCli, ChangesNothingOnBadInput) {
  const Bytes com = ReadBytes(kTestData / "HELLO.COM");
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, Bytes>> files;
    std::vector<std::string> args;
    int exit_code;
  };
  // 0xFF01 is 65281 bytes, one more than a 64 KB segment holds behind the 256-byte program segment
  // prefix: 65536 - 256 = 65280. In the first case a.exe blocks A.EXE although the case differs,
  // and naming the source as its own target is refused like any other taken name.
  const std::vector<Case> cases = {
      {"target exists", {{"A.COM", com}, {"a.exe", Bytes{'x'}}}, {"A.COM", "A.EXE"}, 1},
      {"target is the source", {{"A.COM", com}}, {"A.COM", "A.COM"}, 1},
      {"too large", {{"A.COM", Bytes(0xFF01, 0x90)}}, {"A.COM", "A.EXE"}, 1},
      {"missing", {{"B.COM", com}}, {"A.COM", "A.EXE"}, 2},
      {"a directory", {}, {"SUB.COM", "A.EXE"}, 2},
      {"one name", {{"A.COM", com}}, {"A.COM"}, 64},
      {"no name", {{"A.COM", com}}, {}, 64},
  };
  for (const Case& c : cases) {
    dostest::ScratchDir dir;
    // Gives the "a directory" case a source name that exists but cannot be read as a file.
    fs::create_directory(dir.path() / "SUB.COM");
    for (const auto& [name, data] : c.files) WriteBytes(dir.path() / name, data);
    const Names before = ListDir(dir.path());
    const toolstest::ToolRun run = toolstest::RunTool(kComtoexe, c.args, dir.path());
    EXPECT_EQ(run.exit_code, c.exit_code) << c.name << "\n" << run.output;
    EXPECT_GE(toolstest::Lines(run.output).size(), 2u) << c.name;
    ExpectScreenFriendly(run.output);
    EXPECT_EQ(ListDir(dir.path()), before) << c.name;
    // The source must survive a refusal byte for byte, and so must a target that was already
    // there.
    for (const auto& [name, data] : c.files) {
      EXPECT_EQ(ReadBytes(dir.path() / name), data) << c.name << ": " << name;
    }
  }
}

}  // namespace
