// SPDX-License-Identifier: MIT
// The batch modes of UNLZEXE and UPACKEXE as programs, on host paths: --output-dir=DIR writes
// each result into DIR and leaves the collection as it was, --in-place replaces each file; both
// keep each file's owner, group, mode, attributes and date, never replace a taken name, never
// leave a file half done, and end with the worst outcome of the batch.
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/scratch_dir.h"
#include "tests/tools/test_support.h"
#include "tools/upackexe/unpack.h"

namespace tools {
namespace {

namespace fs = std::filesystem;
using test::Bytes;
using test::ListDir;
using test::Metadata;
using test::MetadataOf;
using test::ReadBytes;
using test::WriteBytes;
using Names = std::vector<std::string>;

using test::kUnlzexe;
using test::kUpackexe;
constexpr uid_t kSomeUser = 1234;
constexpr gid_t kSomeGroup = 1235;

// What UNLZEXE's DOS form writes for the compressed test program: the batch writes the same.
const Bytes& DecompressedProgram() {
  static const Bytes decompressed = [] {
    testsupport::ScratchDir dir;
    WriteBytes(dir.path() / "P.EXE", test::CompressedProgram());
    EXPECT_EQ(test::RunTool(kUnlzexe, {"P.EXE", "OUT.EXE"}, dir.path()).exit_code, 0);
    return ReadBytes(dir.path() / "OUT.EXE");
  }();
  return decompressed;
}

// A tool's batch mode with a program it takes, what it makes of it, and a damaged one.
struct BatchTool {
  const char* name;
  const std::string* binary;
  std::function<const Bytes&()> program;
  std::function<Bytes()> result;
  std::function<Bytes()> damaged;
};

std::vector<BatchTool> EachTool() {
  return {
      {.name = "unlzexe",
       .binary = &kUnlzexe,
       .program = &test::CompressedProgram,
       .result = [] { return DecompressedProgram(); },
       .damaged =
           [] {
             const Bytes& whole = test::CompressedProgram();
             return Bytes(whole.begin(), whole.begin() + static_cast<long>(whole.size() / 2));
           }},
      {.name = "upackexe",
       .binary = &kUpackexe,
       .program = &test::PackedProgram,
       .result = [] { return upackexe::Unpack(test::PackedProgram()).unpacked.exe; },
       .damaged =
           [] {
             const Bytes& whole = test::PackedProgram();
             return Bytes(whole.begin(), whole.begin() + 300);
           }},
  };
}

constexpr const char* kOutputDir = "--output-dir=out";
constexpr const char* kInPlace = "--in-place";

// The collection and the output directory of one run.
struct Collection {
  testsupport::ScratchDir scratch;
  fs::path src() const { return scratch.path() / "src"; }
  fs::path out() const { return scratch.path() / "out"; }
  Collection() {
    fs::create_directory(src());
    fs::create_directory(out());
  }
  test::ToolRun Run(const BatchTool& tool, const char* mode, const Names& files) const {
    std::vector<std::string> args = {mode};
    for (const std::string& file : files) args.push_back("src/" + file);
    return test::RunTool(*tool.binary, args, scratch.path());
  }
};

Metadata SourceMetadata(uid_t owner, gid_t group, mode_t mode, int64_t seconds) {
  return {.owner = owner,
          .group = group,
          .mode = mode,
          .modified_seconds = seconds,
          .modified_nanoseconds = 250'000'000,
          .attributes = {{"user.DOSATTRIB", std::string("0x21\0\0\x04\0", 8)}}};
}

TEST(BatchModes, EachResultKeepsItsSourcesOwnerGroupModeAttributesAndDate) {
  if (geteuid() != 0) GTEST_SKIP() << "giving a file to another owner needs root";
  const std::vector<std::pair<std::string, Metadata>> sources = {
      {"A.EXE", SourceMetadata(kSomeUser, kSomeGroup, 04755, 645'000'000)},  // June 1990
      {"C.EXE", SourceMetadata(kSomeUser, 0, 0500, 0)},
      {"b.exe", SourceMetadata(0, kSomeGroup, 0640, 978'000'000)},  // January 2001
  };
  for (const BatchTool& tool : EachTool()) {
    for (const char* mode : {kOutputDir, kInPlace}) {
      const std::string label = std::string(tool.name) + " " + mode;
      Collection c;
      Names files;
      for (const auto& [name, metadata] : sources) {
        WriteBytes(c.src() / name, tool.program());
        if (!test::SetMetadata(c.src() / name, metadata)) {
          GTEST_SKIP() << "the file system refuses user attributes";
        }
        files.push_back(name);
      }
      const test::ToolRun run = c.Run(tool, mode, files);
      EXPECT_EQ(run.exit_code, 0) << label << "\n" << run.output;
      const bool in_place = mode == kInPlace;
      EXPECT_EQ(ListDir(c.out()), in_place ? Names{} : files) << label;
      for (const auto& [name, metadata] : sources) {
        const fs::path result = (in_place ? c.src() : c.out()) / name;
        EXPECT_EQ(ReadBytes(result), tool.result()) << label << ": " << name;
        EXPECT_EQ(MetadataOf(result), metadata) << label << ": " << name;
        if (!in_place) {
          EXPECT_EQ(ReadBytes(c.src() / name), tool.program()) << label << ": " << name;
          EXPECT_EQ(MetadataOf(c.src() / name), metadata) << label << ": " << name;
        }
      }
      EXPECT_EQ(ListDir(c.src()), files) << label;  // no temporary file, no NAME.OLD
    }
  }
}

// A damaged program between two good ones: both good ones are done, the damaged one is left as it
// was, and the batch ends with 2.
TEST(BatchModes, ADamagedFileInTheMiddleIsLeftAloneAndTheOthersAreDone) {
  for (const BatchTool& tool : EachTool()) {
    for (const char* mode : {kOutputDir, kInPlace}) {
      const std::string label = std::string(tool.name) + " " + mode;
      Collection c;
      const Bytes damaged = tool.damaged();
      WriteBytes(c.src() / "FIRST.EXE", tool.program());
      WriteBytes(c.src() / "MIDDLE.EXE", damaged);
      WriteBytes(c.src() / "LAST.EXE", tool.program());
      const test::ToolRun run = c.Run(tool, mode, {"FIRST.EXE", "MIDDLE.EXE", "LAST.EXE"});
      EXPECT_EQ(run.exit_code, 2) << label << "\n" << run.output;
      const std::vector<std::string> lines = test::Lines(run.output);
      ASSERT_EQ(lines.size(), 3u) << label << "\n" << run.output;
      const fs::path results = mode == kInPlace ? c.src() : c.out();
      const std::string written = mode == kInPlace ? "src/FIRST.EXE" : "out/FIRST.EXE";
      EXPECT_EQ(lines[0].substr(lines[0].rfind(" -> ")), " -> " + written) << label;
      EXPECT_EQ(lines[1].rfind("src/MIDDLE.EXE: ", 0), 0u) << label << "\n" << lines[1];
      EXPECT_EQ(lines[1].find(" -> "), std::string::npos) << label << "\n" << lines[1];
      EXPECT_EQ(ReadBytes(results / "FIRST.EXE"), tool.result()) << label;
      EXPECT_EQ(ReadBytes(results / "LAST.EXE"), tool.result()) << label;
      EXPECT_EQ(ReadBytes(c.src() / "MIDDLE.EXE"), damaged) << label;
      EXPECT_EQ(ListDir(c.src()), (Names{"FIRST.EXE", "LAST.EXE", "MIDDLE.EXE"})) << label;
      EXPECT_EQ(ListDir(c.out()), (mode == kInPlace ? Names{} : Names{"FIRST.EXE", "LAST.EXE"}))
          << label;
    }
  }
}

// A name taken in the output directory, by a file or by a symbolic link that leads nowhere, is
// refused and never replaced; so is the second of two files of the same name; the rest is done.
TEST(BatchModes, ANameTakenInTheOutputDirectoryIsNeverReplaced) {
  for (const BatchTool& tool : EachTool()) {
    Collection c;
    fs::create_directory(c.src() / "again");
    for (const char* name : {"KEPT.EXE", "LINKED.EXE", "NEW.EXE", "again/NEW.EXE"}) {
      WriteBytes(c.src() / name, tool.program());
    }
    const Bytes mine = {'m', 'i', 'n', 'e'};
    WriteBytes(c.out() / "KEPT.EXE", mine);
    fs::create_symlink(c.scratch.path() / "nowhere", c.out() / "LINKED.EXE");
    const test::ToolRun run =
        c.Run(tool, kOutputDir, {"KEPT.EXE", "LINKED.EXE", "NEW.EXE", "again/NEW.EXE"});
    EXPECT_EQ(run.exit_code, 1) << tool.name << "\n" << run.output;
    const std::vector<std::string> lines = test::Lines(run.output);
    ASSERT_EQ(lines.size(), 4u) << tool.name << "\n" << run.output;
    for (const size_t refused : {0u, 1u, 3u}) {
      EXPECT_EQ(lines[refused].find(" -> "), std::string::npos) << tool.name << ": " << refused;
    }
    EXPECT_EQ(ReadBytes(c.out() / "KEPT.EXE"), mine) << tool.name;
    EXPECT_TRUE(fs::is_symlink(c.out() / "LINKED.EXE")) << tool.name;
    EXPECT_FALSE(fs::exists(c.scratch.path() / "nowhere")) << tool.name;
    EXPECT_EQ(ReadBytes(c.out() / "NEW.EXE"), tool.result()) << tool.name;
    EXPECT_EQ(ListDir(c.out()), (Names{"KEPT.EXE", "LINKED.EXE", "NEW.EXE"})) << tool.name;
  }
}

// In place, a file with other names would keep the packed program under them, and a symbolic
// link would be replaced by a file: both are refused with nothing changed.
TEST(BatchModes, InPlaceRefusesAHardLinkedFileAndASymbolicLink) {
  for (const BatchTool& tool : EachTool()) {
    Collection c;
    WriteBytes(c.src() / "LINKED.EXE", tool.program());
    fs::create_hard_link(c.src() / "LINKED.EXE", c.out() / "OTHER.EXE");
    WriteBytes(c.scratch.path() / "REAL.EXE", tool.program());
    fs::create_symlink(c.scratch.path() / "REAL.EXE", c.src() / "SYMLINK.EXE");
    WriteBytes(c.src() / "ALONE.EXE", tool.program());
    const test::ToolRun run = c.Run(tool, kInPlace, {"LINKED.EXE", "SYMLINK.EXE", "ALONE.EXE"});
    EXPECT_EQ(run.exit_code, 1) << tool.name << "\n" << run.output;
    const std::vector<std::string> lines = test::Lines(run.output);
    ASSERT_EQ(lines.size(), 3u) << tool.name << "\n" << run.output;
    EXPECT_NE(lines[0].find(": "), std::string::npos);
    EXPECT_NE(lines[0].find("2"), std::string::npos) << lines[0];  // the count of names
    EXPECT_EQ(fs::hard_link_count(c.src() / "LINKED.EXE"), 2u) << tool.name;
    EXPECT_TRUE(fs::equivalent(c.src() / "LINKED.EXE", c.out() / "OTHER.EXE")) << tool.name;
    EXPECT_EQ(ReadBytes(c.src() / "LINKED.EXE"), tool.program()) << tool.name;
    EXPECT_TRUE(fs::is_symlink(c.src() / "SYMLINK.EXE")) << tool.name;
    EXPECT_EQ(ReadBytes(c.scratch.path() / "REAL.EXE"), tool.program()) << tool.name;
    EXPECT_EQ(ReadBytes(c.src() / "ALONE.EXE"), tool.result()) << tool.name;
  }
}

// A termination signal while the second of three files is being written: the first is done, the
// second's temporary file is gone and the second and third are as they were.
TEST(BatchModes, ASignalInTheMiddleLeavesEachFileDoneOrUntouched) {
  // The first file's steps: the fsync of its temporary file, its rename, the fsync of its
  // directory; the batch stops at the next fsync, the second file's.
  constexpr int kFirstFilesSyncs = 2;
  for (const BatchTool& tool : EachTool()) {
    for (const char* mode : {kOutputDir, kInPlace}) {
      const std::string label = std::string(tool.name) + " " + mode;
      Collection c;
      const Names files = {"ONE.EXE", "TWO.EXE", "THREE.EXE"};
      std::vector<std::string> args = {mode};
      for (const std::string& file : files) {
        WriteBytes(c.src() / file, tool.program());
        args.push_back("src/" + file);
      }
      const test::FaultRun run = test::RunToolWithFaults(
          *tool.binary, args, c.scratch.path(),
          {.stop_at = "fsync", .stop_skip = kFirstFilesSyncs, .signal = SIGTERM});
      EXPECT_EQ(run.run.signal, SIGTERM) << label << "\n" << run.run.output;
      const bool in_place = mode == kInPlace;
      EXPECT_EQ(ReadBytes((in_place ? c.src() : c.out()) / "ONE.EXE"), tool.result()) << label;
      EXPECT_EQ(ReadBytes(c.src() / "TWO.EXE"), tool.program()) << label;
      EXPECT_EQ(ReadBytes(c.src() / "THREE.EXE"), tool.program()) << label;
      EXPECT_EQ(ListDir(c.src()), (Names{"ONE.EXE", "THREE.EXE", "TWO.EXE"})) << label;
      EXPECT_EQ(ListDir(c.out()), in_place ? Names{} : Names{"ONE.EXE"}) << label;
      // The first file's line was out before the second was begun.
      EXPECT_EQ(test::Lines(run.run.output).size(), 1u) << label << "\n" << run.run.output;
    }
  }
}

}  // namespace
}  // namespace tools
