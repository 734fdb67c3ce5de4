// SPDX-License-Identifier: MIT
// The four tools as programs: the file each writes takes over the owner, group, mode, extended
// attributes and modification time of the file it comes from (LZEXE's and UPACKEXE's program
// its own, UNLZEXE's target the compressed program's, COMTOEXE's EXE file the COM file's), and an
// attribute that cannot be given fails the run with nothing changed.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/support/scratch_dir.h"
#include "tests/tools/test_support.h"

namespace tools {
namespace {

namespace fs = std::filesystem;
using test::Bytes;
using test::Metadata;
using test::MetadataOf;

using test::kComtoexe;
using test::kLzexe;
using test::kUnlzexe;
using test::kUpackexe;

constexpr uid_t kNobody = 65534;
constexpr gid_t kNogroup = 65534;

struct File {
  std::string name;
  Bytes data;
};

struct ToolCase {
  const char* name;
  const std::string* binary;
  std::vector<std::string> args;
  std::vector<File> files;
  std::string source;  // the file whose metadata the result takes over
  std::string result;  // the file the tool writes
};

// Each tool as the front end runs it; UNLZEXE's target is the empty file the front end claims.
std::vector<ToolCase> EachTool() {
  return {
      {.name = "lzexe",
       .binary = &kLzexe,
       .args = {"PROG"},
       .files = {{"PROG.EXE", test::PlainProgram()}},
       .source = "PROG.EXE",
       .result = "PROG.EXE"},
      {.name = "unlzexe",
       .binary = &kUnlzexe,
       .args = {"PROG.EXE", "$NewTmp$.EXE"},
       .files = {{"PROG.EXE", test::CompressedProgram()}, {"$NewTmp$.EXE", {}}},
       .source = "PROG.EXE",
       .result = "$NewTmp$.EXE"},
      {.name = "upackexe",
       .binary = &kUpackexe,
       .args = {"PROG"},
       .files = {{"PROG.EXE", test::PackedProgram()}},
       .source = "PROG.EXE",
       .result = "PROG.EXE"},
      {.name = "comtoexe",
       .binary = &kComtoexe,
       .args = {"A.COM", "A.EXE"},
       .files = {{"A.COM", test::ComProgram()}},
       .source = "A.COM",
       .result = "A.EXE"},
  };
}

Metadata UsersFile(uid_t owner, gid_t group, mode_t mode) {
  return {.owner = owner,
          .group = group,
          .mode = mode,
          .modified_seconds = 645'000'000,
          .modified_nanoseconds = 987'654'321,
          .attributes = {{"user.DOSATTRIB", std::string("0x20\0\0\x04\0", 8)},
                         {"user.origin", "the user's collection"}}};
}

// Puts the case's files into `dir`, the source with `metadata`; false where the file system
// refuses user attributes.
bool Put(const fs::path& dir, const ToolCase& c, const Metadata& metadata) {
  for (const File& file : c.files) test::WriteBytes(dir / file.name, file.data);
  return test::SetMetadata(dir / c.source, metadata);
}

TEST(ToolMetadata, TheResultIsTheUsersFileAsTheSourceWas) {
  if (geteuid() != 0) GTEST_SKIP() << "giving files to another owner needs root";
  for (const Metadata& source : {UsersFile(1234, 1235, 04755), UsersFile(0, 0, 0600)}) {
    for (const ToolCase& c : EachTool()) {
      SCOPED_TRACE(std::string(c.name) + ": " + testing::PrintToString(source));
      testsupport::ScratchDir dir;
      if (!Put(dir.path(), c, source)) GTEST_SKIP() << "the file system refuses user attributes";
      const test::ToolRun run = test::RunTool(*c.binary, c.args, dir.path());
      ASSERT_EQ(run.exit_code, 0) << run.output;
      EXPECT_NE(test::ReadBytes(dir.path() / c.result), c.files.front().data);
      EXPECT_EQ(MetadataOf(dir.path() / c.result), source);
      if (c.binary == &kUpackexe) {
        EXPECT_EQ(MetadataOf(dir.path() / "PROG.OLD"), source);
      }
    }
  }
}

// Run by nobody on another user's set-id program in a directory anyone may write: the result is
// nobody's, so it has neither set-id bit nor the group's access; the rest is the source's.
TEST(ToolMetadata, ARunThatMayNotGiveTheResultAwayDropsTheSetIdBits) {
  if (geteuid() != 0) GTEST_SKIP() << "running as another user needs root";
  for (const ToolCase& c : EachTool()) {
    SCOPED_TRACE(c.name);
    testsupport::ScratchDir dir;
    ASSERT_EQ(chmod(dir.path().c_str(), 0777), 0);
    const Metadata source = UsersFile(1234, 1235, 06755);
    if (!Put(dir.path(), c, source)) GTEST_SKIP() << "the file system refuses user attributes";
    const test::ToolRun run =
        test::RunTool(*c.binary, c.args, dir.path(), {.user = kNobody, .group = kNogroup});
    ASSERT_EQ(run.exit_code, 0) << run.output;
    Metadata wanted = source;
    wanted.owner = kNobody;
    wanted.group = kNogroup;
    wanted.mode = 0705;
    EXPECT_EQ(MetadataOf(dir.path() / c.result), wanted);
  }
}

TEST(ToolMetadata, AnAttributeThatCannotBeGivenFailsTheRunWithNothingChanged) {
  for (const ToolCase& c : EachTool()) {
    SCOPED_TRACE(c.name);
    testsupport::ScratchDir dir;
    const Metadata source = UsersFile(geteuid(), getegid(), 0751);
    if (!Put(dir.path(), c, source)) GTEST_SKIP() << "the file system refuses user attributes";
    const std::vector<std::string> names = test::ListDir(dir.path());
    const test::FaultRun run = test::RunToolWithFaults(*c.binary, c.args, dir.path(),
                                                       {.fail_attribute = "user.DOSATTRIB"});
    EXPECT_EQ(run.run.exit_code, 2) << run.run.output;
    EXPECT_NE(run.run.output.find("user.DOSATTRIB"), std::string::npos) << run.run.output;
    EXPECT_EQ(test::ListDir(dir.path()), names);
    for (const File& file : c.files) {
      EXPECT_EQ(test::ReadBytes(dir.path() / file.name), file.data) << file.name;
    }
    EXPECT_EQ(MetadataOf(dir.path() / c.source), source);
  }
}

// Where the file system has no second links, UPACKEXE's packed program is a copy, and the copy is
// the user's file as well.
TEST(ToolMetadata, UpackexesCopyOfThePackedProgramTakesItsMetadata) {
  testsupport::ScratchDir dir;
  const ToolCase c = EachTool()[2];
  const Metadata source = UsersFile(geteuid(), getegid(), 0640);
  if (!Put(dir.path(), c, source)) GTEST_SKIP() << "the file system refuses user attributes";
  const test::FaultRun run =
      test::RunToolWithFaults(kUpackexe, c.args, dir.path(), {.no_links = true});
  ASSERT_EQ(run.run.exit_code, 0) << run.run.output;
  EXPECT_FALSE(fs::equivalent(dir.path() / "PROG.EXE", dir.path() / "PROG.OLD"));
  EXPECT_EQ(MetadataOf(dir.path() / "PROG.OLD"), source);
  EXPECT_EQ(MetadataOf(dir.path() / "PROG.EXE"), source);
}

}  // namespace
}  // namespace tools
