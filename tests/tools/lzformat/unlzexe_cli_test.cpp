// SPDX-License-Identifier: MIT
// The UNLZEXE program's command line: --test before anything else, -- ending the options, and
// the DOS form as the front end calls it.
#include <gtest/gtest.h>

#include "synthetic_program.h"
#include "tests/support/scratch_dir.h"
#include "tests/tools/test_support.h"
#include "tools/lzformat/exe_file.h"
#include "tools/lzformat/lzexe_file.h"

namespace lzformat {
namespace {

using toolstest::RunTool;

TEST(UnlzexeCliTest, TestModeOptionsAndNames) {
  testsupport::ScratchDir dir;
  const ExeFile exe = lztest::SyntheticProgram(6000, 41);
  const std::vector<uint8_t> packed = CompressExe(exe).file;
  dir.WriteBytes("--test", packed);
  dir.WriteBytes("a\x1B]0;x\x07.exe", packed);
  dir.WriteBytes("PLAIN.EXE", WriteExe(exe));
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string output;
  };
  const std::vector<Case> cases = {
      {.args = {"--test", "--", "--test"},
       .status = 0,
       .output = "--test: ok, LZEXE 0.91, image 6000 bytes\n"},
      {.args = {"--test", "a\x1B]0;x\x07.exe", "PLAIN.EXE"},
       .status = 1,
       .output = "a\\x1b]0;x\\x07.exe: ok, LZEXE 0.91, image 6000 bytes\n"
                 "PLAIN.EXE: not LZEXE file\n"},
      {.args = {"--test", "NONE.EXE", "--test"},  // a second --test is the same option
       .status = 2,
       .output = "NONE.EXE: cannot read: No such file or directory\n"},
      {.args = {"--test"}, .status = 64, .output = "Usage: UNLZEXE --test FILE...\n"},
      {.args = {"--test", "--"}, .status = 64, .output = "Usage: UNLZEXE --test FILE...\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.back());
    const toolstest::ToolRun run = RunTool(UNLZEXE_BIN, c.args, dir.path());
    EXPECT_EQ(run.exit_code, c.status) << run.output;
    EXPECT_EQ(run.output, c.output);
  }
  EXPECT_EQ(dir.Names().size(), 3u);
}

TEST(UnlzexeCliTest, DosFormWritesTheTarget) {
  testsupport::ScratchDir dir;
  const ExeFile exe = lztest::SyntheticProgram(6000, 42);
  dir.WriteBytes("PROG.EXE", CompressExe(exe).file);
  const toolstest::ToolRun run = RunTool(UNLZEXE_BIN, {"PROG.EXE", "$NewTmp$.EXE"}, dir.path());
  EXPECT_EQ(run.exit_code, 0) << run.output;
  EXPECT_EQ(ParseExe(dir.ReadBytes("$NewTmp$.EXE")).image, exe.image);
  EXPECT_EQ(RunTool(UNLZEXE_BIN, {"PROG.EXE"}, dir.path()).output,
            "Usage: UNLZEXE NAME.EXE TARGET.EXE\n");
}

}  // namespace
}  // namespace lzformat
