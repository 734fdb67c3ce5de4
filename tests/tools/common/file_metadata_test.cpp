// SPDX-License-Identifier: MIT
// The one rule for what a tool's result takes over from its source, in process: owner and group
// where the process may give them, the mode never wider than the source's (set-id bits only with
// the owner or group that held them), every readable extended attribute and the modification
// time. The tests run as root; the case of a process that may not give a file away runs in a
// child as nobody.
#include "tools/common/file_metadata.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tests/support/scratch_dir.h"
#include "tests/tools/test_support.h"
#include "tools/common/host_file.h"

namespace tools {
namespace {

namespace fs = std::filesystem;
using test::Bytes;
using test::Metadata;
using test::MetadataOf;

constexpr uid_t kNobody = 65534;
constexpr gid_t kNogroup = 65534;
constexpr uid_t kSomeUser = 1234;
constexpr gid_t kSomeGroup = 1235;
const Bytes kData = {'M', 'Z', 1, 2, 3};

// DOSATTRIB as Samba keeps it: binary, with zero bytes.
const std::map<std::string, std::string> kAttributes = {
    {"user.DOSATTRIB", std::string("0x21\0\0\x04\0", 8)},
    {"user.comment", "the user's own note"},
};

Metadata SourceMetadata(uid_t owner, gid_t group, mode_t mode) {
  return {.owner = owner,
          .group = group,
          .mode = mode,
          .modified_seconds = 645'000'000,  // June 1990
          .modified_nanoseconds = 123'456'789,
          .attributes = kAttributes};
}

FileMetadata ReadFrom(const fs::path& file) {
  FileResult<SourceFile> source = SourceFile::Open(file);
  EXPECT_TRUE(source.ok()) << file;
  FileResult<FileMetadata> metadata = source.value().Metadata();
  EXPECT_TRUE(metadata.ok()) << metadata.error().Text();
  return metadata.value();
}

// A source file with `metadata`; false (the test is skipped) where the file system refuses
// user extended attributes.
bool MakeSource(const fs::path& file, const Metadata& metadata) {
  test::WriteBytes(file, {'o', 'l', 'd'});
  return test::SetMetadata(file, metadata);
}

TEST(FileMetadata, TheResultTakesOverOwnerGroupModeAttributesAndDate) {
  if (geteuid() != 0) GTEST_SKIP() << "giving a file to another owner needs root";
  const std::vector<Metadata> sources = {
      SourceMetadata(kSomeUser, kSomeGroup, 04755), SourceMetadata(0, 0, 0600),
      SourceMetadata(kSomeUser, kSomeUser, 02711),  SourceMetadata(0, kSomeGroup, 0444),
      SourceMetadata(kSomeUser, 0, 01750),
  };
  for (const Metadata& wanted : sources) {
    SCOPED_TRACE(testing::PrintToString(wanted));
    testsupport::ScratchDir dir;
    const fs::path source = dir.path() / "PROG.EXE";
    if (!MakeSource(source, wanted)) GTEST_SKIP() << "the file system refuses user attributes";
    const FileMetadata from = ReadFrom(source);
    ASSERT_TRUE(WriteNewFile(dir.path() / "NEW.EXE", kData, from).ok());
    EXPECT_EQ(MetadataOf(dir.path() / "NEW.EXE"), wanted);
    ASSERT_TRUE(ReplaceFile(source, kData, from).ok());
    EXPECT_EQ(MetadataOf(source), wanted);
    EXPECT_EQ(test::ReadBytes(source), kData);
  }
}

// Runs `write` in a child that is nobody, in no other group; true when it succeeded.
bool AsNobody(const std::function<bool()>& write) {
  const pid_t pid = fork();
  if (pid == 0) {
    if (setgroups(0, nullptr) != 0 || setgid(kNogroup) != 0 || setuid(kNobody) != 0) _exit(126);
    _exit(write() ? 0 : 1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(FileMetadata, WhatTheProcessMayNotGiveAwayTakesItsSetIdBitsAndGroupAccessAlong) {
  if (geteuid() != 0) GTEST_SKIP() << "making files of other owners needs root";
  struct Case {
    const char* name;
    Metadata source;
    uid_t owner;  // of the result
    gid_t group;
    mode_t mode;
  };
  const std::vector<Case> cases = {
      {.name = "another user's program",
       .source = SourceMetadata(kSomeUser, kSomeGroup, 06755),
       .owner = kNobody,
       .group = kNogroup,
       .mode = 0705},
      {.name = "its own program in a group it is not in",
       .source = SourceMetadata(kNobody, kSomeGroup, 06775),
       .owner = kNobody,
       .group = kNogroup,
       .mode = 04705},
      {.name = "its own program in its own group",
       .source = SourceMetadata(kNobody, kNogroup, 06750),
       .owner = kNobody,
       .group = kNogroup,
       .mode = 06750},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::ScratchDir dir;
    ASSERT_EQ(chmod(dir.path().c_str(), 0777), 0);
    const fs::path source = dir.path() / "PROG.EXE";
    if (!MakeSource(source, c.source)) GTEST_SKIP() << "the file system refuses user attributes";
    const FileMetadata from = ReadFrom(source);
    EXPECT_TRUE(AsNobody([&] { return WriteNewFile(dir.path() / "NEW.EXE", kData, from).ok(); }));
    Metadata wanted = c.source;
    wanted.owner = c.owner;
    wanted.group = c.group;
    wanted.mode = c.mode;
    EXPECT_EQ(MetadataOf(dir.path() / "NEW.EXE"), wanted);
  }
}

// An attribute the process could read but may not give (here: one in the trusted name space,
// read by root, given by nobody) fails the write, and the new name is never made.
TEST(FileMetadata, AnAttributeThatCannotBeGivenFailsTheWrite) {
  if (geteuid() != 0) GTEST_SKIP() << "trusted attributes need root";
  testsupport::ScratchDir dir;
  ASSERT_EQ(chmod(dir.path().c_str(), 0777), 0);
  const fs::path source = dir.path() / "PROG.EXE";
  Metadata metadata = SourceMetadata(kNobody, kNogroup, 0755);
  metadata.attributes["trusted.packdesk"] = "root's";
  if (!MakeSource(source, metadata)) GTEST_SKIP() << "the file system refuses trusted attributes";
  const FileMetadata from = ReadFrom(source);
  EXPECT_FALSE(AsNobody([&] { return WriteNewFile(dir.path() / "NEW.EXE", kData, from).ok(); }));
  EXPECT_EQ(test::ListDir(dir.path()), std::vector<std::string>{"PROG.EXE"});
}

}  // namespace
}  // namespace tools
