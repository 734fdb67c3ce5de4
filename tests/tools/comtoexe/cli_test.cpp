// SPDX-License-Identifier: MIT
// COMTOEXE as a program: names, files left behind, messages and exit codes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/scratch_dir.h"
#include "tests/tools/test_support.h"
#include "tools/comtoexe/convert.h"

namespace comtoexe {
namespace {

namespace fs = std::filesystem;
using tools::test::Bytes;
using tools::test::ListDir;
using tools::test::ReadBytes;
using tools::test::WriteBytes;

// Runs the built converter as a child process on files in a scratch directory. Each test lays out
// its files, runs the tool there, and then compares the exit code, the rows printed, the directory
// listing and the bytes of the inputs. The expected EXE file comes from calling Convert in this
// process, so the header's layout is not checked here.
const fs::path kTestData = TESTDATA_DIR;
const std::string kComtoexe = COMTOEXE_BIN;
using Names = std::vector<std::string>;
using tools::test::ExpectScreenFriendly;
using tools::test::RowWith;

TEST(ComtoexeCli, ConvertsLowerCaseFileNamedInUpperCase) {
  testsupport::ScratchDir dir;
  const Bytes com = ReadBytes(kTestData / "HELLO.COM");
  WriteBytes(dir.path() / "hello.com", com);
  const tools::test::ToolRun run =
      tools::test::RunTool(kComtoexe, {"HELLO.COM", "HELLO.EXE"}, dir.path());
  EXPECT_EQ(run.exit_code, 0) << run.output;
  ExpectScreenFriendly(run.output);
  // The source is found whatever its case and keeps its own spelling, while the new file is spelt
  // as the argument gives it.
  EXPECT_EQ(ListDir(dir.path()), (Names{"HELLO.EXE", "hello.com"}));
  EXPECT_EQ(ReadBytes(dir.path() / "hello.com"), com);
  EXPECT_EQ(ReadBytes(dir.path() / "HELLO.EXE"), Convert(com).exe);
}

TEST(ComtoexeCli, RefusesAnExeFileOnOneRow) {
  testsupport::ScratchDir dir;
  // The name ends in .COM, so only the contents can tell the tool that this is an EXE file.
  const Bytes exe = ReadBytes(kTestData / "RELOCS.EXE");
  WriteBytes(dir.path() / "PROG.COM", exe);
  const tools::test::ToolRun run =
      tools::test::RunTool(kComtoexe, {"PROG.COM", "PROG.EXE"}, dir.path());
  EXPECT_EQ(run.exit_code, 1) << run.output;
  ExpectScreenFriendly(run.output);
  // The accented letters as UTF-8 bytes: é = C3 A9, à = C3 A0, ê = C3 AA.
  EXPECT_NE(RowWith(tools::test::Lines(run.output),
                    "semble d\xC3\xA9j\xC3\xA0 \xC3\xAAtre un fichier EXE"),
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
  // Status 1 is a refusal, 2 a source that cannot be read, 64 a wrong number of names. "a.exe"
  // must count as the target A.EXE although the case differs, and 0xFF01 bytes is one more than
  // Convert takes.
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
    testsupport::ScratchDir dir;
    // Made for every case, though only "a directory" names it; it has to exist before the listing
    // is taken, or the comparison after the run would fail.
    fs::create_directory(dir.path() / "SUB.COM");
    for (const auto& [name, data] : c.files) WriteBytes(dir.path() / name, data);
    const Names before = ListDir(dir.path());
    const tools::test::ToolRun run = tools::test::RunTool(kComtoexe, c.args, dir.path());
    EXPECT_EQ(run.exit_code, c.exit_code) << c.name << "\n" << run.output;
    EXPECT_GE(tools::test::Lines(run.output).size(), 2u) << c.name;
    ExpectScreenFriendly(run.output);
    EXPECT_EQ(ListDir(dir.path()), before) << c.name;
    // The listing holds names only, so a file overwritten in place, such as A.COM given as its own
    // target, shows up just here.
    for (const auto& [name, data] : c.files) {
      EXPECT_EQ(ReadBytes(dir.path() / name), data) << c.name << ": " << name;
    }
  }
}

}  // namespace
}  // namespace comtoexe
