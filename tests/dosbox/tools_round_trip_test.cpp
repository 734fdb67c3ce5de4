// SPDX-License-Identifier: MIT
// On DOS (headless DOSBox): each test program prints the same and ends with the same exit code
// before and after COMTOEXE (the COM program) and after UPACKEXE (the packed EXE programs).
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "tests/dosbox/dos_harness.h"
#include "tests/support/scratch_dir.h"
#include "tests/tools/test_support.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

const fs::path kTestData = TESTDATA_DIR;
// The converters are run through RunTool with a host directory, and only the programs they handle
// go through RunOnDos.
const std::string kUpackexe = UPACKEXE_BIN;
const std::string kComtoexe = COMTOEXE_BIN;

// A failed run is recorded with EXPECT, since ASSERT cannot be used in a function that returns a
// value. The caller goes on with exit code -1 and no output, so later comparisons may report the
// same failure again.
DosRun RunOnDos(const fs::path& dir, const std::string& command_line) {
  DosRun run = RunDos(dir, command_line);
  EXPECT_TRUE(run.ran) << command_line << ": " << run.error;
  return run;
}

void ExpectSameRun(const DosRun& before, const DosRun& after, const std::string& what) {
  EXPECT_EQ(after.exit_code, before.exit_code) << what;
  EXPECT_EQ(after.output, before.output) << what;
}

TEST(DosRoundTrip, ComProgramRunsTheSameAfterComtoexe) {
  DOSTEST_SKIP_WITHOUT_DOSBOX();
  testsupport::ScratchDir dir;
  // The copy is in small letters while the tool is given HELLO.COM, so the conversion also has to
  // find a file whose name differs in letter case.
  fs::copy_file(kTestData / "HELLO.COM", dir.path() / "hello.com");
  const tools::test::ToolRun convert =
      tools::test::RunTool(kComtoexe, {"HELLO.COM", "HELLO.EXE"}, dir.path());
  ASSERT_EQ(convert.exit_code, 0) << convert.output;
  // The second tail starts with its own blank and can be appended directly to the program name. It
  // checks that the converted program still sees its arguments.
  for (const std::string args : {"", " ONE TWO"}) {
    const DosRun com = RunOnDos(dir.path(), "HELLO.COM" + args);
    const DosRun exe = RunOnDos(dir.path(), "HELLO.EXE" + args);
    EXPECT_EQ(com.exit_code, 2);
    // The expected text is that of a run without arguments. With arguments, only the COM and EXE
    // runs are compared with each other.
    if (args.empty()) {
      EXPECT_EQ(com.output, tools::test::ReadText(kTestData / "expected/HELLO.TXT"));
    }
    ExpectSameRun(com, exe, "HELLO" + args);
  }
}

// The variant is a directory below the test data, and the stem is the program name without .EXE,
// as UPACKEXE receives it.
struct Packed {
  const char* variant;
  const char* stem;
};

// Lets GoogleTest show a parameter as "packed16/BIG.EXE" in place of the bytes of two pointers.
void PrintTo(const Packed& p, std::ostream* out) {
  *out << p.variant << "/" << p.stem << ".EXE";
}

class DosUnpack : public testing::TestWithParam<Packed> {};

TEST_P(DosUnpack, RunsTheSameAfterUpackexe) {
  DOSTEST_SKIP_WITHOUT_DOSBOX();
  const Packed p = GetParam();
  const std::string exe = std::string(p.stem) + ".EXE";
  // The original and the packed copy share one file name, so they need separate directories.
  testsupport::ScratchDir original_dir;
  fs::copy_file(kTestData / exe, original_dir.path() / exe);
  const DosRun original = RunOnDos(original_dir.path(), exe);
  EXPECT_EQ(original.output,
            tools::test::ReadText(kTestData / "expected" / (std::string(p.stem) + ".TXT")));

  testsupport::ScratchDir dir;
  fs::copy_file(kTestData / p.variant / exe, dir.path() / exe);
  // The packed copy runs before it is unpacked. A failure here points at the packed program or at
  // DOSBox, not at UPACKEXE.
  ExpectSameRun(original, RunOnDos(dir.path(), exe), std::string("packed ") + p.variant);

  const tools::test::ToolRun unpack = tools::test::RunTool(kUpackexe, {p.stem}, dir.path());
  ASSERT_EQ(unpack.exit_code, 0) << unpack.output;
  // The unpacked program is run under the same name as the packed one, so a tool that did nothing
  // would pass the last comparison. The .OLD file is the sign that the program was replaced.
  ASSERT_TRUE(fs::exists(dir.path() / (std::string(p.stem) + ".OLD")));
  ExpectSameRun(original, RunOnDos(dir.path(), exe), std::string("unpacked ") + p.variant);
}

INSTANTIATE_TEST_SUITE_P(Programs, DosUnpack,
                         testing::Values(Packed{"packed16", "RELOCS"}, Packed{"packed18", "RELOCS"},
                                         Packed{"packed16", "BIG"}, Packed{"packed18", "BIG"},
                                         Packed{"packed16", "OVERLAY"},
                                         Packed{"packed18", "OVERLAY"}),
                         [](const testing::TestParamInfo<Packed>& param) {
                           // Gives names such as RELOCS_packed16. The stem alone would repeat, as
                           // each program appears in two variants.
                           return std::string(param.param.stem) + "_" + param.param.variant;
                         });

}  // namespace
}  // namespace e2e
