// SPDX-License-Identifier: MIT
// The four tools at their limits, as programs: a file larger than any DOS program is refused by
// its size before it is read, an allocation failure is reported with status 2 (and UNLZEXE
// --test still gives the next file its line), and --test's lines that standard output does not
// take end the run with status 2. Files are sparse, made by truncate(2); the address-space limits
// are set in the tool's own process, which AddressSanitizer's shadow memory has no room in.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/support/scratch_dir.h"
#include "tests/tools/test_support.h"
#include "tools/common/exe_header.h"
#include "tools/comtoexe/convert.h"

namespace tools {
namespace {

namespace fs = std::filesystem;
using test::Bytes;

using test::kComtoexe;
using test::kLzexe;
using test::kUnlzexe;
using test::kUpackexe;

constexpr uint64_t kHugeFile = 20'000'000'000;  // 20 GB, as a disk image or a video may be
// An address space in which a tool runs but cannot hold kTooMuch bytes, a file that is not
// larger than a DOS program may be.
constexpr uint64_t kSmallAddressSpace = 32ull << 20;
constexpr uint64_t kTooMuch = 48'000'000;

// `text` with every run of blanks and line ends as one blank: a row that went on over the next
// rows reads as one.
std::string OneLine(const std::string& text) {
  std::string line;
  for (const char c : text) {
    const bool blank = c == ' ' || c == '\n';
    if (blank && (line.empty() || line.back() == ' ')) continue;
    line += blank ? ' ' : c;
  }
  return line;
}

void MakeSparse(const fs::path& file, uint64_t size) {
  test::WriteBytes(file, {'M', 'Z'});
  ASSERT_EQ(truncate(file.c_str(), static_cast<off_t>(size)), 0) << file;
}

struct Case {
  const char* name;
  const std::string* binary;
  std::vector<std::string> args;
  std::string big;  // the file made sparse
  uint64_t size;
  int status;
  std::vector<std::string> rows;  // what the output holds, each read as one line
};

// Runs each case in its own directory, with an empty OUT.EXE for UNLZEXE, and checks that it
// ends as given, says so, and changes nothing.
void RunCases(const std::vector<Case>& cases, const test::ChildSetup& setup) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::ScratchDir dir;
    MakeSparse(dir.path() / c.big, c.size);
    test::WriteBytes(dir.path() / "GOOD.EXE", test::CompressedProgram());
    test::WriteBytes(dir.path() / "OUT.EXE", {});
    const std::vector<std::string> names = test::ListDir(dir.path());
    const test::ToolRun run = test::RunTool(*c.binary, c.args, dir.path(), setup);
    EXPECT_EQ(run.exit_code, c.status) << run.output;
    for (const std::string& row : c.rows) {
      EXPECT_NE(OneLine(run.output).find(row), std::string::npos) << row << "\n" << run.output;
    }
    EXPECT_EQ(test::ListDir(dir.path()), names);
    EXPECT_EQ(fs::file_size(dir.path() / c.big), c.size);
    EXPECT_EQ(fs::file_size(dir.path() / "OUT.EXE"), 0u);
  }
}

TEST(ToolLimits, AFileLargerThanAnyDosProgramIsRefusedUnread) {
  const std::string limit = std::to_string(kMaxProgramFileBytes);
  const std::string huge = std::to_string(kHugeFile);
  const uint64_t com_limit = comtoexe::kMaxComSize;
  const std::vector<Case> cases = {
      {.name = "lzexe",
       .binary = &kLzexe,
       .args = {"PROG"},
       .big = "PROG.EXE",
       .size = kHugeFile,
       .status = 1,
       .rows = {"Erreur : fichier plus grand qu'aucun programme DOS (" + huge + " octets, " +
                limit + " au plus) : PROG.EXE, fichier inchangé."}},
      {.name = "lzexe, a file just at the limit is read and judged by its contents",
       .binary = &kLzexe,
       .args = {"PROG"},
       .big = "PROG.EXE",
       .size = kMaxProgramFileBytes,
       .status = 2,
       .rows = {"Erreur : en-tête incohérent"}},
      {.name = "unlzexe",
       .binary = &kUnlzexe,
       .args = {"PROG.EXE", "OUT.EXE"},
       .big = "PROG.EXE",
       .size = kHugeFile,
       .status = 1,
       .rows = {"UNLZEXE: PROG.EXE has " + huge + " bytes, more than any DOS program (" + limit +
                    " at most)",
                "not LZEXE file: PROG.EXE"}},
      {.name = "unlzexe --test, the other files checked",
       .binary = &kUnlzexe,
       .args = {"--test", "PROG.EXE", "GOOD.EXE"},
       .big = "PROG.EXE",
       .size = kHugeFile,
       .status = 1,
       .rows = {"PROG.EXE: not LZEXE file: " + huge + " bytes, more than any DOS program",
                "GOOD.EXE: ok, LZEXE 0.91"}},
      {.name = "upackexe",
       .binary = &kUpackexe,
       .args = {"PROG"},
       .big = "PROG.EXE",
       .size = kHugeFile,
       .status = 1,
       .rows = {"Erreur : PROG.EXE fait " + huge + " octets, plus qu'aucun programme DOS (" +
                limit + " au plus)."}},
      {.name = "comtoexe, whose limit is a COM program's",
       .binary = &kComtoexe,
       .args = {"A.COM", "A.EXE"},
       .big = "A.COM",
       .size = com_limit + 1,
       .status = 1,
       .rows = {"Erreur : A.COM fait " + std::to_string(com_limit + 1) +
                " octets, trop pour un programme COM (" + std::to_string(com_limit) +
                " au plus)."}},
  };
  // In an address space of 1 GiB the 20 GB file cannot be read: a tool that tried would fail
  // for want of memory (status 2), not refuse the file (status 1).
  RunCases(cases, {.address_space = test::UnderAddressSanitizer() ? 0 : 1ull << 30});
}

TEST(ToolLimits, AnAllocationFailureIsReportedAndTheNextFileStillChecked) {
  if (test::UnderAddressSanitizer()) {
    GTEST_SKIP() << "an address-space limit leaves AddressSanitizer no room for its shadow memory";
  }
  const std::vector<Case> cases = {
      {.name = "lzexe",
       .binary = &kLzexe,
       .args = {"HUGE"},
       .big = "HUGE.EXE",
       .size = kTooMuch,
       .status = 2,
       .rows = {"Erreur : mémoire insuffisante pour HUGE.EXE, fichier inchangé."}},
      {.name = "unlzexe",
       .binary = &kUnlzexe,
       .args = {"HUGE.EXE", "OUT.EXE"},
       .big = "HUGE.EXE",
       .size = kTooMuch,
       .status = 2,
       .rows = {"UNLZEXE: out of memory for HUGE.EXE; nothing written"}},
      {.name = "unlzexe --test",
       .binary = &kUnlzexe,
       .args = {"--test", "HUGE.EXE", "GOOD.EXE"},
       .big = "HUGE.EXE",
       .size = kTooMuch,
       .status = 2,
       .rows = {"HUGE.EXE: cannot check: out of memory GOOD.EXE: ok, LZEXE 0.91"}},
      {.name = "upackexe",
       .binary = &kUpackexe,
       .args = {"HUGE"},
       .big = "HUGE.EXE",
       .size = kTooMuch,
       .status = 2,
       .rows = {"Erreur : mémoire insuffisante pour HUGE.", "Aucun fichier n'a été modifié."}},
  };
  RunCases(cases, {.address_space = kSmallAddressSpace});
}

TEST(ToolLimits, TestLinesThatStandardOutputDoesNotTakeEndTheRunWithTwo) {
  testsupport::ScratchDir dir;
  test::WriteBytes(dir.path() / "GOOD.EXE", test::CompressedProgram());
  std::vector<std::string> many = {"--test"};
  many.resize(400, "GOOD.EXE");  // more lines than the output buffer holds
  struct Output {
    const char* name;
    test::ChildSetup setup;
    int status;
  };
  const std::vector<Output> outputs = {
      {.name = "a pipe", .setup = {}, .status = 0},
      {.name = "a full disk", .setup = {.output = "/dev/full"}, .status = 2},
      {.name = "closed", .setup = {.output_closed = true}, .status = 2},
  };
  for (const Output& o : outputs) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--test", "GOOD.EXE"}, many}) {
      SCOPED_TRACE(std::string(o.name) + ", " + std::to_string(args.size() - 1) + " files");
      const test::ToolRun run = test::RunTool(kUnlzexe, args, dir.path(), o.setup);
      EXPECT_EQ(run.exit_code, o.status);
    }
  }
  EXPECT_EQ(test::ListDir(dir.path()), std::vector<std::string>{"GOOD.EXE"});
}

}  // namespace
}  // namespace tools
