// SPDX-License-Identifier: MIT
// The four tools as programs, with the fault shim preloaded: a tool killed while it writes, or
// whose rename fails, leaves the user's program whole under its own name and no temporary file;
// a backup is a second link; a program that is a symbolic link is refused with nothing changed.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/scratch_dir.h"
#include "tests/tools/test_support.h"
#include "tools/upackexe/unpack.h"

namespace tools {
namespace {

namespace fs = std::filesystem;
using test::Bytes;
using test::Faults;
using test::ListDir;
using test::ReadBytes;
using test::WriteBytes;

using test::kComtoexe;
using test::kLzexe;
using test::kUnlzexe;
using test::kUpackexe;

using Names = std::vector<std::string>;
using Steps = std::vector<std::string>;

// The name is relative to the directory in which the tool runs.
struct File {
  std::string name;
  Bytes data;
};

using test::CompressedProgram;
using test::ComProgram;
using test::PackedProgram;
using test::PlainProgram;

// One run of a tool on a directory of files.
struct ToolCase {
  const char* name;
  const std::string* binary;
  std::vector<std::string> args = {};
  std::vector<File> files = {};
  Steps steps = {};              // its file steps when all goes well
  std::string target = {};       // the name it writes
  std::string write_error = {};  // what it prints when that name cannot be written
};

// Each tool on a file it changes; UNLZEXE's target is there already, as the front end claims it.
std::vector<ToolCase> EachTool() {
  // The steps share one order: the temporary file is synced, renamed over the target, and then the
  // directory is synced. UPACKEXE alone adds a link between the first two, its backup. TEMP stands
  // for the temporary file's name. OUT.EXE is put there empty, so a run that fails must leave it
  // present and still empty.
  return {
      {.name = "lzexe",
       .binary = &kLzexe,
       .args = {"PROG"},
       .files = {{"PROG.EXE", PlainProgram()}},
       .steps = {"fsync TEMP", "rename TEMP PROG.EXE", "fsync ."},
       .target = "PROG.EXE",
       .write_error = "fichier inchangé"},
      {.name = "unlzexe",
       .binary = &kUnlzexe,
       .args = {"PROG.EXE", "OUT.EXE"},
       .files = {{"PROG.EXE", CompressedProgram()}, {"OUT.EXE", {}}},
       .steps = {"fsync TEMP", "rename TEMP OUT.EXE", "fsync ."},
       .target = "OUT.EXE",
       .write_error = "UNLZEXE: cannot rename"},
      {.name = "upackexe",
       .binary = &kUpackexe,
       .args = {"PROG"},
       .files = {{"PROG.EXE", PackedProgram()}},
       .steps = {"fsync TEMP", "link PROG.EXE PROG.OLD", "rename TEMP PROG.EXE", "fsync ."},
       .target = "PROG.EXE",
       .write_error = "Le programme compacté est inchangé sous le nom PROG.EXE."},
      {.name = "comtoexe",
       .binary = &kComtoexe,
       .args = {"A.COM", "A.EXE"},
       .files = {{"A.COM", ComProgram()}},
       .steps = {"fsync TEMP", "rename TEMP A.EXE", "fsync ."},
       .target = "A.EXE",
       .write_error = "impossible de créer A.EXE"},
  };
}

void Put(const testsupport::ScratchDir& dir, const std::vector<File>& files) {
  for (const File& file : files) WriteBytes(dir.path() / file.name, file.data);
}

// Sorting makes the comparison with a directory listing independent of the order in which a case
// names its files: PROG.EXE, OUT.EXE becomes OUT.EXE, PROG.EXE.
Names NamesOf(const std::vector<File>& files) {
  Names names;
  for (const File& file : files) names.push_back(file.name);
  std::sort(names.begin(), names.end());
  return names;
}

// The listing is compared as a whole, so a leftover temporary file or backup fails as surely as a
// missing file does; the contents are then checked one by one.
void ExpectUnchanged(const testsupport::ScratchDir& dir, const std::vector<File>& files,
                     const std::string& label) {
  EXPECT_EQ(ListDir(dir.path()), NamesOf(files)) << label;
  for (const File& file : files) {
    EXPECT_EQ(ReadBytes(dir.path() / file.name), file.data) << label << ": " << file.name;
  }
}

bool Holds(const std::string& output, const std::string& phrase) {
  return output.find(phrase) != std::string::npos;
}

// The fsync of the temporary file is the first step in every case of EachTool, so the signal
// arrives when the new contents are written but no name has been linked or renamed.
TEST(ToolFileSafety, KilledWhileWritingLeavesTheFilesAsTheyWereAndNoTemporaryFile) {
  for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGXFSZ}) {
    for (const ToolCase& c : EachTool()) {
      const std::string label = std::string(c.name) + " " + strsignal(signal);
      testsupport::ScratchDir dir;
      Put(dir, c.files);
      const test::FaultRun run = test::RunToolWithFaults(*c.binary, c.args, dir.path(),
                                                         {.stop_at = "fsync", .signal = signal});
      // The tool has to end by the signal itself, not by an exit code, so that whoever started it
      // sees how it died; the temporary file must be gone by then.
      EXPECT_EQ(run.run.signal, signal) << label << "\n" << run.run.output;
      ExpectUnchanged(dir, c.files, label);
    }
  }
}

// The result is larger than the file size limit the tool was started with: the write beyond it
// brings SIGXFSZ, which ends the tool as it would without the temporary file.
TEST(ToolFileSafety, AWriteBeyondTheFileSizeLimitLeavesNoTemporaryFile) {
  constexpr uint64_t kLimit = 1024;  // below every result, above none of the files put there
  for (const ToolCase& c : EachTool()) {
    testsupport::ScratchDir dir;
    Put(dir, c.files);
    // The limit is given to the tool's run, after Put has written the files. The signal comes from
    // the write itself, so this covers a moment before the fsync at which the test above stops.
    const test::ToolRun run = test::RunTool(*c.binary, c.args, dir.path(), {.file_size = kLimit});
    EXPECT_EQ(run.signal, SIGXFSZ) << c.name << "\n" << run.output;
    ExpectUnchanged(dir, c.files, c.name);
  }
}

// A program with other names would keep its old contents under them when one name gets the new
// program, so a tool that replaces its program in place refuses it.
TEST(ToolFileSafety, AProgramWithOtherHardLinksIsRefusedWithNothingChanged) {
  // The other names do not include PROG.EXE itself, so the link count in each refusal is one more
  // than their number: 2 for one name, 3 for two.
  struct Case {
    const char* name;
    const std::string* binary;
    Bytes program;
    std::vector<std::string> other_names;
    std::string refusal;
  };
  const std::vector<Case> cases = {
      {.name = "lzexe",
       .binary = &kLzexe,
       .program = PlainProgram(),
       .other_names = {"COPY.EXE"},
       .refusal = "Erreur : fichier à 2 liens physiques : PROG.EXE, fichier inchangé."},
      {.name = "upackexe",
       .binary = &kUpackexe,
       .program = PackedProgram(),
       .other_names = {"COPY.EXE", "sub/KEPT.EXE"},
       .refusal = "Erreur : PROG.EXE a 3 liens physiques, il ne sera pas remplacé."},
  };
  for (const Case& c : cases) {
    testsupport::ScratchDir dir;
    // The directory is made for both cases, before the listing is taken, so it belongs to the
    // expected names. UPACKEXE's case needs it: a link in another directory counts as well, since
    // the count belongs to the file and not to the directory.
    fs::create_directory(dir.path() / "sub");
    WriteBytes(dir.path() / "PROG.EXE", c.program);
    for (const std::string& other : c.other_names) {
      fs::create_hard_link(dir.path() / "PROG.EXE", dir.path() / other);
    }
    const Names before = ListDir(dir.path());
    const test::ToolRun run = test::RunTool(*c.binary, {"PROG"}, dir.path());
    EXPECT_EQ(run.exit_code, 1) << c.name << "\n" << run.output;
    EXPECT_TRUE(Holds(run.output, c.refusal)) << c.name << "\n" << run.output;
    EXPECT_EQ(ListDir(dir.path()), before) << c.name;
    EXPECT_EQ(fs::hard_link_count(dir.path() / "PROG.EXE"), c.other_names.size() + 1) << c.name;
    EXPECT_EQ(ReadBytes(dir.path() / "PROG.EXE"), c.program) << c.name;
    // Equal contents would not show that a name had been cut loose and given a copy; equivalence
    // proves that it still leads to the same file as PROG.EXE.
    for (const std::string& other : c.other_names) {
      EXPECT_TRUE(fs::equivalent(dir.path() / "PROG.EXE", dir.path() / other)) << c.name;
    }
  }
}

// A process started with SIGHUP ignored, as nohup does, must not have that undone by the tool's
// own signal handling. The signal is sent at the fsync, where it would otherwise end the run with
// nothing changed; here the tool goes on to exit 0 with both names in place.
TEST(ToolFileSafety, ASignalIgnoredAtTheStartStaysIgnored) {
  testsupport::ScratchDir dir;
  WriteBytes(dir.path() / "PROG.EXE", PackedProgram());
  const test::FaultRun run =
      test::RunToolWithFaults(kUpackexe, {"PROG"}, dir.path(),
                              {.stop_at = "fsync", .signal = SIGHUP, .ignored_signal = SIGHUP});
  EXPECT_EQ(run.run.exit_code, 0) << run.run.output;
  EXPECT_EQ(ListDir(dir.path()), (Names{"PROG.EXE", "PROG.OLD"}));
}

// The order is what makes the replacement survive a crash: the contents reach the disk before a
// name points to them, and the directory's sync makes the rename itself last. No fault is asked
// for, so the shim only reports the steps, which must match the list exactly.
TEST(ToolFileSafety, TheNewFileIsSyncedBeforeItsRenameAndTheDirectoryAfter) {
  for (const ToolCase& c : EachTool()) {
    testsupport::ScratchDir dir;
    Put(dir, c.files);
    const test::FaultRun run = test::RunToolWithFaults(*c.binary, c.args, dir.path(), {});
    EXPECT_EQ(run.run.exit_code, 0) << c.name << "\n" << run.run.output;
    EXPECT_EQ(run.steps, c.steps) << c.name;
  }
}

// The inode is noted before the run. The link raises its count to 2, and the rename of the new
// file over PROG.EXE drops it to 1 again, so PROG.OLD must end as the only name of the original
// inode. A copy would have a different inode number.
TEST(ToolFileSafety, UpackexeKeepsThePackedProgramAsASecondLink) {
  testsupport::ScratchDir dir;
  WriteBytes(dir.path() / "PROG.EXE", PackedProgram());
  struct stat before {};
  ASSERT_EQ(stat((dir.path() / "PROG.EXE").c_str(), &before), 0);
  const test::ToolRun run = test::RunTool(kUpackexe, {"PROG"}, dir.path());
  ASSERT_EQ(run.exit_code, 0) << run.output;
  struct stat old {};
  ASSERT_EQ(stat((dir.path() / "PROG.OLD").c_str(), &old), 0);
  EXPECT_EQ(old.st_ino, before.st_ino);
  EXPECT_EQ(old.st_nlink, 1u);
  EXPECT_EQ(ReadBytes(dir.path() / "PROG.EXE"), upackexe::Unpack(PackedProgram()).unpacked.exe);
}

// With links refused, the tool has to fall back on copying. PROG.OLD is therefore checked by its
// contents and not by its inode, and the listing shows that the copying left no extra file.
TEST(ToolFileSafety, UpackexeCopiesThePackedProgramWhereThereAreNoLinks) {
  testsupport::ScratchDir dir;
  WriteBytes(dir.path() / "PROG.EXE", PackedProgram());
  const test::FaultRun run =
      test::RunToolWithFaults(kUpackexe, {"PROG"}, dir.path(), {.no_links = true});
  ASSERT_EQ(run.run.exit_code, 0) << run.run.output;
  EXPECT_EQ(ListDir(dir.path()), (Names{"PROG.EXE", "PROG.OLD"}));
  EXPECT_EQ(ReadBytes(dir.path() / "PROG.OLD"), PackedProgram());
  EXPECT_EQ(ReadBytes(dir.path() / "PROG.EXE"), upackexe::Unpack(PackedProgram()).unpacked.exe);
}

// A termination signal that comes between the backup and the replacement waits for both.
TEST(ToolFileSafety, UpackexeHoldsASignalUntilBothNamesAreSettled) {
  // At the link the backup is only just being made, and at the rename PROG.EXE is about to change.
  // Stopping at either would leave a half-done state, so both moments must give the same end
  // result.
  for (const char* moment : {"link", "rename"}) {
    testsupport::ScratchDir dir;
    WriteBytes(dir.path() / "PROG.EXE", PackedProgram());
    const test::FaultRun run = test::RunToolWithFaults(kUpackexe, {"PROG"}, dir.path(),
                                                       {.stop_at = moment, .signal = SIGTERM});
    // The signal is delayed, not swallowed: the run still ends by SIGTERM, but with the backup and
    // the unpacked program both in place. At the fsync, before the link, the same signal leaves
    // everything as it was.
    EXPECT_EQ(run.run.signal, SIGTERM) << moment << "\n" << run.run.output;
    EXPECT_EQ(ListDir(dir.path()), (Names{"PROG.EXE", "PROG.OLD"})) << moment;
    EXPECT_EQ(ReadBytes(dir.path() / "PROG.OLD"), PackedProgram()) << moment;
    EXPECT_EQ(ReadBytes(dir.path() / "PROG.EXE"), upackexe::Unpack(PackedProgram()).unpacked.exe)
        << moment;
  }
}

// For UPACKEXE the backup already exists when the rename fails, so an unchanged listing means that
// PROG.OLD was taken away again. The exit code is 2 here, where the refusals tested in this file
// give 1.
TEST(ToolFileSafety, AFailedRenameLeavesTheFilesAsTheyWere) {
  for (const ToolCase& c : EachTool()) {
    testsupport::ScratchDir dir;
    Put(dir, c.files);
    const test::FaultRun run =
        test::RunToolWithFaults(*c.binary, c.args, dir.path(), {.fail_rename_to = c.target});
    EXPECT_EQ(run.run.exit_code, 2) << c.name << "\n" << run.run.output;
    EXPECT_TRUE(Holds(run.run.output, c.write_error)) << c.name << "\n" << run.run.output;
    ExpectUnchanged(dir, c.files, c.name);
  }
}

// Two faults in a row: the rename to PROG.EXE fails, and then so does the removal of the backup.
// The packed program is left under both names, and the tool has to say so.
TEST(ToolFileSafety, UpackexeReportsABackupThatCouldNotBeRemovedAgain) {
  testsupport::ScratchDir dir;
  WriteBytes(dir.path() / "PROG.EXE", PackedProgram());
  const test::FaultRun run = test::RunToolWithFaults(
      kUpackexe, {"PROG"}, dir.path(), {.fail_rename_to = "PROG.EXE", .fail_unlink = "PROG.OLD"});
  EXPECT_EQ(run.run.exit_code, 2) << run.run.output;
  EXPECT_TRUE(Holds(run.run.output, "Erreur : impossible de retirer PROG.OLD.")) << run.run.output;
  EXPECT_TRUE(Holds(run.run.output,
                    "Le programme compacté est inchangé sous le nom PROG.EXE, et aussi sous le "
                    "nom PROG.OLD."))
      << run.run.output;
  // The usual claim that no file was modified would be false here, because PROG.OLD is new in the
  // directory.
  EXPECT_FALSE(Holds(run.run.output, "Aucun fichier n'a été modifié.")) << run.run.output;
  EXPECT_EQ(ListDir(dir.path()), (Names{"PROG.EXE", "PROG.OLD"}));
  EXPECT_EQ(ReadBytes(dir.path() / "PROG.EXE"), PackedProgram());
  EXPECT_EQ(ReadBytes(dir.path() / "PROG.OLD"), PackedProgram());
}

// The file a tool would replace is a symbolic link to a read-only file in another directory.
TEST(ToolFileSafety, AProgramThatIsASymbolicLinkIsRefusedWithNothingChanged) {
  // The link is made in the tool's working directory under the name the tool would write. An empty
  // target marks a link that leads nowhere.
  struct Case {
    const char* name;
    const std::string* binary;
    std::vector<std::string> args = {};
    std::vector<File> files = {};
    std::string link = {};
    Bytes target = {};  // the contents of the file the link leads to; none: it leads nowhere
    std::string refusal = {};
  };
  const std::vector<Case> cases = {
      {.name = "lzexe",
       .binary = &kLzexe,
       .args = {"PROG"},
       .link = "PROG.EXE",
       .target = PlainProgram(),
       .refusal = "Erreur : PROG.EXE est un lien symbolique, fichier inchangé."},
      {.name = "upackexe",
       .binary = &kUpackexe,
       .args = {"PROG"},
       .link = "PROG.EXE",
       .target = PackedProgram(),
       .refusal = "Erreur : PROG.EXE est un lien symbolique, il ne sera pas remplacé."},
      {.name = "comtoexe",
       .binary = &kComtoexe,
       .args = {"A.COM", "A.EXE"},
       .files = {{"A.COM", ComProgram()}},
       .link = "A.EXE",
       .target = PlainProgram(),
       .refusal = "Erreur : A.EXE est un lien symbolique, il ne sera pas remplacé."},
      {.name = "comtoexe, a link that leads nowhere",
       .binary = &kComtoexe,
       .args = {"A.COM", "A.EXE"},
       .files = {{"A.COM", ComProgram()}},
       .link = "A.EXE",
       .refusal = "Erreur : A.EXE est un lien symbolique, il ne sera pas remplacé."},
      {.name = "unlzexe",
       .binary = &kUnlzexe,
       .args = {"PROG.EXE", "OUT.EXE"},
       .files = {{"PROG.EXE", CompressedProgram()}},
       .link = "OUT.EXE",
       .target = PlainProgram(),
       .refusal = "UNLZEXE: OUT.EXE is a symbolic link; it is not replaced"},
  };
  for (const Case& c : cases) {
    testsupport::ScratchDir scratch;
    const fs::path work = scratch.path() / "work";
    const fs::path outside = scratch.path() / "outside" / "REAL.EXE";
    fs::create_directories(work);
    // This directory is made even when the link leads nowhere. A tool that wrote through such a
    // link could then really create REAL.EXE, and the last check of the loop would catch it.
    fs::create_directories(outside.parent_path());
    if (!c.target.empty()) {
      WriteBytes(outside, c.target);
      // The mode is narrowed only after the contents are written, and compared after the run, so a
      // tool that changed the permissions in order to write would be noticed.
      fs::permissions(outside, fs::perms::owner_read | fs::perms::group_read);
    }
    for (const File& file : c.files) WriteBytes(work / file.name, file.data);
    fs::create_symlink(outside, work / c.link);
    const Names before = ListDir(work);

    const test::ToolRun run = test::RunTool(*c.binary, c.args, work);
    EXPECT_EQ(run.exit_code, 1) << c.name << "\n" << run.output;
    EXPECT_TRUE(Holds(run.output, c.refusal)) << c.name << "\n" << run.output;
    EXPECT_EQ(ListDir(work), before) << c.name;
    // Both halves are needed: the name must still be a link, not a regular file put in its place,
    // and it must lead to the same path as before.
    EXPECT_TRUE(fs::is_symlink(work / c.link)) << c.name;
    EXPECT_EQ(fs::read_symlink(work / c.link), outside) << c.name;
    for (const File& file : c.files) EXPECT_EQ(ReadBytes(work / file.name), file.data) << c.name;
    if (!c.target.empty()) {
      EXPECT_EQ(ReadBytes(outside), c.target) << c.name;
      EXPECT_EQ(fs::status(outside).permissions(), fs::perms::owner_read | fs::perms::group_read)
          << c.name;
    } else {
      EXPECT_FALSE(fs::exists(outside)) << c.name;
    }
  }
}

// Reading changes nothing, so a source that is a symbolic link is read through it.
TEST(ToolFileSafety, UnlzexeReadsItsSourceThroughASymbolicLink) {
  testsupport::ScratchDir scratch;
  const fs::path outside = scratch.path() / "REAL.EXE";
  WriteBytes(outside, CompressedProgram());
  fs::create_directory(scratch.path() / "work");
  fs::create_symlink(outside, scratch.path() / "work" / "PROG.EXE");
  const test::ToolRun run =
      test::RunTool(kUnlzexe, {"PROG.EXE", "OUT.EXE"}, scratch.path() / "work");
  EXPECT_EQ(run.exit_code, 0) << run.output;
  // Only the loaded images are compared, not the files byte for byte, so a difference outside the
  // image does not fail the test.
  EXPECT_EQ(test::LoadExe(ReadBytes(scratch.path() / "work" / "OUT.EXE")).image,
            test::LoadExe(PlainProgram()).image);
  // The link and the compressed file behind it must both come through the run as they were;
  // OUT.EXE is the only thing written.
  EXPECT_TRUE(fs::is_symlink(scratch.path() / "work" / "PROG.EXE"));
  EXPECT_EQ(ReadBytes(outside), CompressedProgram());
}

}  // namespace
}  // namespace tools
