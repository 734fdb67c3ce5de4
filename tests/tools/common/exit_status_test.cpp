// SPDX-License-Identifier: MIT
// The four tools' exit statuses as a calling script sees them: one number for each kind of
// ending, the same in every tool, and each manual page's EXIT STATUS listing exactly those.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/scratch_dir.h"
#include "tests/tools/test_support.h"
#include "tools/common/exit_status.h"

namespace tools {
namespace {

namespace fs = std::filesystem;
using test::Bytes;
using test::WriteBytes;

// Set by the build, like the paths of the tools; the page names are joined to it below.
const fs::path kManualPages = MANUAL_PAGE_DIR;
using test::kComtoexe;
using test::kLzexe;
using test::kUnlzexe;
using test::kUpackexe;
// What --help and --version end with when standard output would not take the answer.
constexpr int kAnswerNotWritten = 74;

// One run of one tool. The binary is a pointer to one of the shared path constants, and files is a
// function that fills the scratch directory just before the run, so each case can start from its
// own contents.
struct Case {
  const char* name;
  const std::string* binary;
  std::vector<std::string> args;
  std::function<void(const fs::path& dir)> files;
  ExitStatus status;
};

TEST(ToolExitStatus, EachEndingHasItsNumberInEveryTool) {
  const Bytes& plain = test::PlainProgram();
  const Bytes& compressed = test::CompressedProgram();
  const Bytes& packed = test::PackedProgram();
  const Bytes& com = test::ComProgram();
  // The first half still begins like a compressed program, so the tool takes it on and then fails,
  // where a plain program is merely refused. That is the difference between kFailed and
  // kNothingDone.
  const Bytes cut_short(compressed.begin(), compressed.begin() + compressed.size() / 2);
  // Returns a function that writes the listed files. The list is captured by value because the
  // parameter is gone once put returns, long before the case runs. put({}) writes nothing, which
  // is how the cases of missing files are made.
  const auto put = [](std::vector<std::pair<std::string, Bytes>> files) {
    return [files](const fs::path& dir) {
      for (const auto& [name, data] : files) WriteBytes(dir / name, data);
    };
  };
  // Two batch cases fix how outcomes combine: UNLZEXE meets the refused file first and the damaged
  // one second, UPACKEXE the missing file first and the refused one second. Both must end with
  // kFailed, so neither the first nor the last file decides, but the worst. For LZEXE, 500 bytes
  // of 'x' are no EXE file and are refused, while four bytes that start with MZ are a broken one
  // and fail.
  const std::vector<Case> cases = {
      {"lzexe done", &kLzexe, {"PROG"}, put({{"PROG.EXE", plain}}), ExitStatus::kDone},
      {"lzexe already compressed",
       &kLzexe,
       {"PROG"},
       put({{"PROG.EXE", compressed}}),
       ExitStatus::kNothingDone},
      {"lzexe not an EXE file",
       &kLzexe,
       {"PROG"},
       put({{"PROG.EXE", Bytes(500, 'x')}}),
       ExitStatus::kNothingDone},
      {"lzexe header cut short",
       &kLzexe,
       {"PROG"},
       put({{"PROG.EXE", Bytes{'M', 'Z', 1, 0}}}),
       ExitStatus::kFailed},
      {"lzexe missing", &kLzexe, {"PROG"}, put({}), ExitStatus::kFailed},
      {"lzexe no name", &kLzexe, {}, put({}), ExitStatus::kUsage},
      {"lzexe two names", &kLzexe, {"A", "B"}, put({{"A.EXE", plain}}), ExitStatus::kUsage},

      {"unlzexe done",
       &kUnlzexe,
       {"P.EXE", "OUT.EXE"},
       put({{"P.EXE", compressed}}),
       ExitStatus::kDone},
      {"unlzexe not compressed",
       &kUnlzexe,
       {"P.EXE", "OUT.EXE"},
       put({{"P.EXE", plain}}),
       ExitStatus::kNothingDone},
      {"unlzexe target with contents",
       &kUnlzexe,
       {"P.EXE", "OUT.EXE"},
       put({{"P.EXE", compressed}, {"OUT.EXE", Bytes{1}}}),
       ExitStatus::kNothingDone},
      {"unlzexe damaged",
       &kUnlzexe,
       {"P.EXE", "OUT.EXE"},
       put({{"P.EXE", cut_short}}),
       ExitStatus::kFailed},
      {"unlzexe missing", &kUnlzexe, {"P.EXE", "OUT.EXE"}, put({}), ExitStatus::kFailed},
      {"unlzexe one name", &kUnlzexe, {"P.EXE"}, put({{"P.EXE", compressed}}), ExitStatus::kUsage},
      {"unlzexe batch done",
       &kUnlzexe,
       {"--in-place", "P.EXE", "Q.EXE"},
       put({{"P.EXE", compressed}, {"Q.EXE", compressed}}),
       ExitStatus::kDone},
      {"unlzexe batch with a file refused",
       &kUnlzexe,
       {"--output-dir=.", "P.EXE", "Q.EXE"},
       put({{"P.EXE", compressed}, {"Q.EXE", plain}}),
       ExitStatus::kNothingDone},
      {"unlzexe batch with a file refused and one damaged",
       &kUnlzexe,
       {"--in-place", "Q.EXE", "P.EXE"},
       put({{"P.EXE", cut_short}, {"Q.EXE", plain}}),
       ExitStatus::kFailed},
      {"unlzexe batch without files", &kUnlzexe, {"--in-place"}, put({}), ExitStatus::kUsage},

      {"upackexe done", &kUpackexe, {"PROG"}, put({{"PROG.EXE", packed}}), ExitStatus::kDone},
      {"upackexe not packed",
       &kUpackexe,
       {"PROG"},
       put({{"PROG.EXE", plain}}),
       ExitStatus::kNothingDone},
      {"upackexe missing", &kUpackexe, {"PROG"}, put({}), ExitStatus::kFailed},
      {"upackexe no name", &kUpackexe, {}, put({}), ExitStatus::kUsage},
      {"upackexe batch done",
       &kUpackexe,
       {"--in-place", "PROG.EXE"},
       put({{"PROG.EXE", packed}}),
       ExitStatus::kDone},
      {"upackexe batch with a file refused",
       &kUpackexe,
       {"--in-place", "PROG.EXE", "PLAIN.EXE"},
       put({{"PROG.EXE", packed}, {"PLAIN.EXE", plain}}),
       ExitStatus::kNothingDone},
      {"upackexe batch with a file missing",
       &kUpackexe,
       {"--in-place", "NONE.EXE", "PLAIN.EXE"},
       put({{"PLAIN.EXE", plain}}),
       ExitStatus::kFailed},
      {"upackexe batch with both options",
       &kUpackexe,
       {"--in-place", "--output-dir=.", "PROG.EXE"},
       put({{"PROG.EXE", packed}}),
       ExitStatus::kUsage},

      {"comtoexe done", &kComtoexe, {"A.COM", "A.EXE"}, put({{"A.COM", com}}), ExitStatus::kDone},
      {"comtoexe already an EXE file",
       &kComtoexe,
       {"A.COM", "A.EXE"},
       put({{"A.COM", plain}}),
       ExitStatus::kNothingDone},
      {"comtoexe missing", &kComtoexe, {"A.COM", "A.EXE"}, put({}), ExitStatus::kFailed},
      {"comtoexe one name", &kComtoexe, {"A.COM"}, put({{"A.COM", com}}), ExitStatus::kUsage},
  };
  // A new directory for each case, so that results such as OUT.EXE cannot make a later case find
  // its target taken.
  for (const Case& c : cases) {
    testsupport::ScratchDir dir;
    c.files(dir.path());
    const test::ToolRun run = test::RunTool(*c.binary, c.args, dir.path());
    // ExitCode gives the number behind the enumerator, which is what the process returns to its
    // caller.
    EXPECT_EQ(run.exit_code, ExitCode(c.status)) << c.name << "\n" << run.output;
  }
}

// The numbers that a manual page's EXIT STATUS section gives, each once.
std::set<int> StatusesInManualPage(const fs::path& page) {
  // A page that cannot be opened gives no lines and so an empty set, which then fails the
  // comparison in the test.
  std::ifstream in(page);
  std::set<int> statuses;
  std::string line;
  bool in_section = false;
  bool after_tag = false;
  while (std::getline(in, line)) {
    // Each .SH line switches the section on or off, so reading stops counting at the next heading.
    // The heading must match exactly; a quoted form would not be found.
    if (line.rfind(".SH", 0) == 0) in_section = line == ".SH EXIT STATUS";
    if (!in_section) continue;
    // A status is a .B line directly below .TP: after ".TP", the line ".B 64" gives substr(3) =
    // "64" and so 64. Bold text elsewhere in the section is passed over. std::stoi throws if such
    // a tag does not begin with a number.
    if (after_tag && line.rfind(".B ", 0) == 0) statuses.insert(std::stoi(line.substr(3)));
    // Set after the test above, so that during the next round it tells whether the previous line
    // was .TP.
    after_tag = line == ".TP";
  }
  return statuses;
}

TEST(ToolExitStatus, EachManualPageListsEveryStatusItsToolCanEndWith) {
  // kAnswerNotWritten is added as a plain number, because the cases above do not produce it
  // although the pages must list it.
  const std::set<int> statuses = {
      ExitCode(ExitStatus::kDone),
      ExitCode(ExitStatus::kNothingDone),
      ExitCode(ExitStatus::kFailed),
      ExitCode(ExitStatus::kUsage),
      kAnswerNotWritten,
  };
  // Whole sets are compared, so a page fails both for a status it leaves out and for one it lists
  // beyond these.
  for (const char* page : {"lzexe.1", "unlzexe.1", "upackexe.1", "comtoexe.1"}) {
    EXPECT_EQ(StatusesInManualPage(kManualPages / page), statuses) << page;
  }
}

}  // namespace
}  // namespace tools
