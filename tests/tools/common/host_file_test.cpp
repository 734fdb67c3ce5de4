// SPDX-License-Identifier: MIT
// The tools' file helpers in process: what a read accepts, and that making or replacing a file
// neither writes through a symbolic link nor leaves a temporary file.
#include "tools/common/host_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <string>
#include <vector>

#include "tests/support/scratch_dir.h"
#include "tests/tools/test_support.h"

namespace tools {
namespace {

namespace fs = std::filesystem;
using test::Bytes;
using test::ListDir;
using test::ReadBytes;
using test::WriteBytes;
using Names = std::vector<std::string>;

const Bytes kOld = {'o', 'l', 'd'};
const Bytes kNew = {'n', 'e', 'w', '!'};

FileMetadata MetadataOf(const fs::path& file) {
  FileResult<SourceFile> source = SourceFile::Open(file);
  EXPECT_TRUE(source.ok()) << file;
  FileResult<FileMetadata> metadata = source.value().Metadata();
  EXPECT_TRUE(metadata.ok()) << metadata.error().Text();
  return metadata.value();
}

TEST(HostFile, ReadsRegularFilesOnly) {
  testsupport::ScratchDir dir;
  WriteBytes(dir.path() / "FILE", kOld);
  fs::create_symlink(dir.path() / "FILE", dir.path() / "LINK");
  fs::create_directory(dir.path() / "DIR");
  ASSERT_EQ(mkfifo((dir.path() / "FIFO").c_str(), 0600), 0);
  struct Case {
    const char* name;
    bool ok = false;
    int error = 0;  // errno of a failure
  };
  const std::vector<Case> cases = {
      {.name = "FILE", .ok = true},
      {.name = "LINK", .ok = true},
      {.name = "DIR", .ok = false, .error = 0},
      {.name = "FIFO", .ok = false, .error = 0},
      {.name = "MISSING", .ok = false, .error = ENOENT},
  };
  for (const Case& c : cases) {
    const FileResult<Bytes> read = ReadHostFile(dir.path() / c.name);
    ASSERT_EQ(read.ok(), c.ok) << c.name;
    if (c.ok) {
      EXPECT_EQ(read.value(), kOld) << c.name;
    } else {
      EXPECT_EQ(read.error().error, c.error) << c.name << ": " << read.error().Text();
    }
  }
}

// What a tool learns of its file before it reads it: the size it is refused for, and its links.
TEST(HostFile, ASourceFileTellsItsSizeAndLinksBeforeItIsRead) {
  testsupport::ScratchDir dir;
  const fs::path file = dir.path() / "PROG.EXE";
  WriteBytes(file, kOld);
  ASSERT_EQ(truncate(file.c_str(), 20'000'000'000), 0);  // sparse: nothing of it is read here
  ASSERT_EQ(link(file.c_str(), (dir.path() / "OTHER.EXE").c_str()), 0);
  const FileResult<SourceFile> source = SourceFile::Open(file);
  ASSERT_TRUE(source.ok()) << source.error().Text();
  EXPECT_EQ(source.value().size(), 20'000'000'000u);
  EXPECT_EQ(source.value().links(), 2u);
}

TEST(HostFile, ReplacingKeepsThePermissionsAndLeavesNoTemporaryFile) {
  testsupport::ScratchDir dir;
  const fs::path file = dir.path() / "PROG.EXE";
  WriteBytes(file, kOld);
  ASSERT_EQ(chmod(file.c_str(), 0751), 0);
  ASSERT_TRUE(ReplaceFile(file, kNew, MetadataOf(file)).ok());
  EXPECT_EQ(ReadBytes(file), kNew);
  struct stat st {};
  ASSERT_EQ(stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0751u);
  EXPECT_EQ(ListDir(dir.path()), (Names{"PROG.EXE"}));
}

// A name that is a symbolic link is replaced as a name: the file it leads to stays as it was.
TEST(HostFile, ReplacingALinkNeverWritesThroughIt) {
  testsupport::ScratchDir dir;
  fs::create_directory(dir.path() / "work");
  WriteBytes(dir.path() / "REAL", kOld);
  fs::create_symlink(dir.path() / "REAL", dir.path() / "work" / "PROG.EXE");
  ASSERT_TRUE(
      ReplaceFile(dir.path() / "work" / "PROG.EXE", kNew, MetadataOf(dir.path() / "REAL")).ok());
  EXPECT_EQ(ReadBytes(dir.path() / "REAL"), kOld);
  EXPECT_FALSE(fs::is_symlink(dir.path() / "work" / "PROG.EXE"));
  EXPECT_EQ(ListDir(dir.path() / "work"), (Names{"PROG.EXE"}));
}

TEST(HostFile, ANewFileIsRefusedWhereTheNameIsTaken) {
  testsupport::ScratchDir dir;
  WriteBytes(dir.path() / "FILE", kOld);
  const FileMetadata from = MetadataOf(dir.path() / "FILE");
  fs::create_symlink(dir.path() / "NOWHERE", dir.path() / "DANGLING");
  fs::create_directory(dir.path() / "DIR");
  const Names before = ListDir(dir.path());
  for (const char* name : {"FILE", "DANGLING", "DIR"}) {
    const FileStatus written = WriteNewFile(dir.path() / name, kNew, from);
    ASSERT_FALSE(written.ok()) << name;
    EXPECT_EQ(written.error().error, EEXIST) << name << ": " << written.error().Text();
    EXPECT_EQ(ListDir(dir.path()), before) << name;
  }
  EXPECT_EQ(ReadBytes(dir.path() / "FILE"), kOld);
  EXPECT_FALSE(fs::exists(dir.path() / "NOWHERE"));
  ASSERT_TRUE(WriteNewFile(dir.path() / "NEW", kNew, from).ok());
  EXPECT_EQ(ReadBytes(dir.path() / "NEW"), kNew);
}

}  // namespace
}  // namespace tools
