// SPDX-License-Identifier: MIT
// Checks the DOSBox harness itself and that every test program (and its packed copies) runs as
// the test data documents.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/dosbox/dos_harness.h"
#include "tests/support/scratch_dir.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

const fs::path kTestData = TESTDATA_DIR;

// A missing file gives an empty string, so it would compare equal to the output of a program that
// prints nothing. The manifest test therefore demands that each expected text is not empty.
std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// An existing file is replaced, which lets one test write CODE.COM again for each exit code.
void WriteBytes(const fs::path& path, const std::vector<unsigned char>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

struct Program {
  std::string file;
  int exit_code;
  std::string expected;
};

// Fields are split at white space, so file names in the manifest cannot contain blanks. Both paths
// are relative to kTestData.
std::vector<Program> Manifest() {
  std::vector<Program> programs;
  std::ifstream in(kTestData / "manifest.txt");
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    Program p;
    fields >> p.file >> p.exit_code >> p.expected;
    programs.push_back(p);
  }
  return programs;
}

TEST(DosHarness, ManifestListsTheFourPrograms) {
  const std::vector<Program> programs = Manifest();
  // A manifest that cannot be opened yields no programs, and the loop in
  // TestProgramsRunAsDocumented would then pass without running anything. The fixed count catches
  // that.
  ASSERT_EQ(programs.size(), 4u);
  for (const Program& p : programs) {
    EXPECT_TRUE(fs::exists(kTestData / p.file)) << p.file;
    EXPECT_FALSE(ReadText(kTestData / p.expected).empty()) << p.expected;
  }
}

// Each program, and each packed copy of an EXE program, prints its expected text and exit code.
TEST(DosHarness, TestProgramsRunAsDocumented) {
  DOSTEST_SKIP_WITHOUT_DOSBOX();
  for (const Program& p : Manifest()) {
    std::vector<fs::path> variants = {kTestData / p.file};
    // The test is case-sensitive and picks out the EXE programs, which must also exist under
    // packed16 and packed18. Other programs run only in their plain form.
    if (p.file.ends_with(".EXE")) {
      variants.push_back(kTestData / "packed16" / p.file);
      variants.push_back(kTestData / "packed18" / p.file);
    }
    for (const fs::path& variant : variants) {
      // Each variant gets its own directory but keeps the plain file name, so the command line is
      // the same for all of them and nothing is left over from the run before.
      testsupport::ScratchDir dir;
      fs::copy_file(variant, dir.path() / p.file);
      const DosRun run = RunDos(dir.path(), p.file);
      ASSERT_TRUE(run.ran) << variant << ": " << run.error;
      EXPECT_EQ(run.exit_code, p.exit_code) << variant;
      EXPECT_EQ(run.output, ReadText(kTestData / p.expected)) << variant;
    }
  }
}

TEST(DosHarness, PassesArgumentsAndHighExitCodes) {
  DOSTEST_SKIP_WITHOUT_DOSBOX();
  testsupport::ScratchDir dir;
  fs::copy_file(kTestData / "HELLO.COM", dir.path() / "HELLO.COM");
  const DosRun hello = RunDos(dir.path(), "HELLO.COM ONE TWO");
  ASSERT_TRUE(hello.ran) << hello.error;
  // The blank after the program name belongs to the command tail, hence the space after the
  // bracket. The bare \n also checks that carriage returns were removed.
  EXPECT_NE(hello.output.find("HELLO: command tail [ ONE TWO]\n"), std::string::npos)
      << hello.output;

  // mov ax,4C00h+code ; int 21h
  for (const int code : {0, 1, 128, 200, 255}) {
    // The word after B8h is stored low byte first, so the code lands in AL and 4Ch in AH. For 200
    // the bytes are B8 C8 4C CD 21. The codes from 128 up would show a status that is treated as
    // signed on the way back.
    WriteBytes(dir.path() / "CODE.COM", {0xB8, static_cast<unsigned char>(code), 0x4C, 0xCD, 0x21});
    const DosRun run = RunDos(dir.path(), "CODE.COM");
    ASSERT_TRUE(run.ran) << code << ": " << run.error;
    EXPECT_EQ(run.exit_code, code);
    EXPECT_EQ(run.output, "");
  }
}

TEST(DosHarness, ReportsAProgramThatNeverEnds) {
  DOSTEST_SKIP_WITHOUT_DOSBOX();
  testsupport::ScratchDir dir;
  WriteBytes(dir.path() / "HANG.COM", {0xEB, 0xFE});  // jmp $
  // Three seconds in place of the default 30 keep this test short, since it has to wait for the
  // timeout.
  const DosRun run = RunDos(dir.path(), "HANG.COM", 3);
  EXPECT_FALSE(run.ran);
  // The wording comes from dosrun.sh's standard error, which RunDos copies into error, so the
  // script's message and this text must change together.
  EXPECT_NE(run.error.find("did not finish"), std::string::npos) << run.error;
}

}  // namespace
}  // namespace e2e
