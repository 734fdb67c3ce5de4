// SPDX-License-Identifier: MIT
// The compressed programs on DOS: each test program runs in DOSBox before LZEXE, after LZEXE and
// after UNLZEXE of LZEXE's output, with the same output and exit code every time; UNLZEXE gives
// back the same image, entry point, stack, memory fields and relocations.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <memory>
#include <ostream>
#include <sstream>

#include "tests/dosbox/dos_harness.h"
#include "tests/support/scratch_dir.h"
#include "tools/common/host_file.h"
#include "tools/lzformat/commands.h"
#include "tools/lzformat/lz_format.h"
#include "tools/lzformat/lzexe_file.h"

namespace e2e {
namespace {

// One parameter of the suite. The tail carries its own leading blank, because it is appended
// directly to the program name.
struct Program {
  const char* path;          // below its directory
  const char* command_tail;  // arguments on the DOS command line
  bool from_testdata;        // tools/testdata's programs, else ours
};

// GoogleTest finds this overload by argument type and uses it to show the parameter. Without it
// the struct would be printed as raw bytes, here mostly pointer values.
void PrintTo(const Program& p, std::ostream* os) {
  *os << p.path << p.command_tail;
}

std::filesystem::path Source(const Program& p) {
  return std::filesystem::path(p.from_testdata ? TESTDATA_DIR : LZTEST_PROGRAM_DIR) / p.path;
}

// Makes relocation tables comparable whatever their order and whichever segment:offset pair names
// a place. In real mode 1000:0010 and 1001:0000 are both 10010h. Duplicates stay in the list, so a
// lost or repeated entry still shows.
std::vector<uint32_t> SortedLinear(const std::vector<tools::ExeRelocation>& relocs) {
  std::vector<uint32_t> out;
  for (const auto& r : relocs) out.push_back(LinearAddress(r));
  std::sort(out.begin(), out.end());
  return out;
}

// Asks the host's file command, with -b to leave out the file name. If the command cannot be
// started the result is empty, and the caller's search for the LZEXE text then fails.
std::string FileDescription(const std::filesystem::path& path) {
  const std::string command = "file -b '" + path.string() + "'";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  if (!pipe) return {};
  std::string text;
  // A line longer than the buffer arrives in pieces, which the loop joins again.
  std::array<char, 256> buf{};
  while (fgets(buf.data(), static_cast<int>(buf.size()), pipe.get()) != nullptr) text += buf.data();
  return text;
}

class DosRoundTripTest : public testing::TestWithParam<Program> {};

TEST_P(DosRoundTripTest, RunsTheSameBeforeAndAfter) {
  DOSTEST_SKIP_WITHOUT_DOSBOX();
  const Program& program = GetParam();
  const std::filesystem::path source = Source(program);
  const tools::FileResult<tools::Bytes> read = tools::ReadHostFile(source);
  ASSERT_TRUE(read.ok()) << "missing test program " << source;
  // The bytes read from the source directory stay in memory as the reference, because LZEXE works
  // on the copy in the scratch directory under the same name.
  const tools::Bytes& original = read.value();
  const std::string name = source.filename().string();
  const std::string stem = source.stem().string();
  const std::string tail = program.command_tail;

  testsupport::ScratchDir dir;
  dir.WriteBytes(name, original);
  // This run sets the output and exit code that the compressed and the unpacked program must
  // repeat.
  const DosRun before = RunDos(dir.path(), name + tail);
  ASSERT_TRUE(before.ran) << before.error;

  {
    // RunLzexe gets a bare stem, so it has to work in the scratch directory. The guard's lifetime
    // ends with this block, before DOSBox is started again.
    const testsupport::InDirectory here(dir.path());
    // Any question is answered from this stream, so the test does not depend on the terminal.
    std::istringstream answers("N\n");
    std::ostringstream report;
    ASSERT_EQ(lzformat::RunLzexe(stem, answers, true, report), tools::ExitStatus::kDone)
        << report.str();
  }
  const std::vector<uint8_t> packed = dir.ReadBytes(name);
  // Comparing runs alone would also pass if LZEXE had left the program as it was. The file command
  // gives a second opinion that does not rest on our own parser.
  EXPECT_NE(FileDescription(dir.path() / name).find("LZEXE v0.91 compressed"), std::string::npos);
  const DosRun after = RunDos(dir.path(), name + tail);
  ASSERT_TRUE(after.ran) << after.error;
  EXPECT_EQ(after.output, before.output);
  EXPECT_EQ(after.exit_code, before.exit_code);

  {
    const testsupport::InDirectory here(dir.path());
    std::ostringstream report;
    // The output has a name of its own, so the compressed program and the unpacked one are
    // separate files.
    ASSERT_EQ(lzformat::RunUnlzexe(name, "UNPACKED.EXE", report), tools::ExitStatus::kDone)
        << report.str();
  }
  const DosRun unpacked_run = RunDos(dir.path(), "UNPACKED.EXE" + tail);
  ASSERT_TRUE(unpacked_run.ran) << unpacked_run.error;
  EXPECT_EQ(unpacked_run.output, before.output);
  EXPECT_EQ(unpacked_run.exit_code, before.exit_code);

  // The reference is parsed from the bytes in memory, not from the file that LZEXE worked on.
  const lzformat::ExeFile a = lzformat::ParseExe(original);
  const lzformat::ExeFile b = lzformat::ParseExe(dir.ReadBytes("UNPACKED.EXE"));
  EXPECT_EQ(b.image, a.image);
  EXPECT_EQ(b.trailer, a.trailer);
  // Whole files are not compared, only what the loaded program depends on: two tables with the
  // same entries in another order count as equal, and header fields not listed here may differ.
  EXPECT_EQ(SortedLinear(b.relocations), SortedLinear(a.relocations));
  EXPECT_EQ(b.header.cs, a.header.cs);
  EXPECT_EQ(b.header.ip, a.header.ip);
  EXPECT_EQ(b.header.ss, a.header.ss);
  EXPECT_EQ(b.header.sp, a.header.sp);
  EXPECT_EQ(b.header.min_alloc, a.header.min_alloc);
  EXPECT_EQ(b.header.max_alloc, a.header.max_alloc);
}

// The EXEPACK-packed programs go through their own unpacker after ours (the small ones do not
// get smaller, so LZEXE leaves them alone).
INSTANTIATE_TEST_SUITE_P(
    Programs, DosRoundTripTest,
    testing::Values(Program{"RELOCS.EXE", "", true}, Program{"BIG.EXE", "", true},
                    Program{"OVERLAY.EXE", "", true}, Program{"packed16/BIG.EXE", "", true},
                    Program{"packed18/BIG.EXE", "", true}, Program{"RANDOM.EXE", "", false},
                    Program{"RANDOM.EXE", " ONE TWO", false}),
    [](const testing::TestParamInfo<Program>& param_info) {
      // Test names must be unique and made of letters, digits and underscores. "packed16/BIG.EXE"
      // becomes packed16_BIG_EXE, and the suffix keeps the two RANDOM.EXE cases apart as
      // RANDOM_EXE and RANDOM_EXE_args.
      std::string n = std::string(param_info.param.path) +
                      (param_info.param.command_tail[0] != 0 ? "_args" : "");
      for (char& c : n) {
        // The cast matters because isalnum is undefined for negative values, which a plain char
        // can hold.
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      }
      return n;
    });

}  // namespace
}  // namespace e2e
