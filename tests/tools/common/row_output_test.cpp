// SPDX-License-Identifier: MIT
// The four tools as programs, named a file whose name holds terminal controls: what they print
// holds none of them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/scratch_dir.h"
#include "tests/tools/test_support.h"

namespace tools {
namespace {

// The controls a terminal acts on, other than the line end that ends a row.
bool HoldsControl(const std::string& output) {
  for (size_t i = 0; i < output.size(); ++i) {
    const auto byte = static_cast<unsigned char>(output[i]);
    if ((byte < 0x20 && byte != '\n') || byte == 0x7F) return true;
    if (byte == 0xC2 && i + 1 < output.size()) {
      const auto next = static_cast<unsigned char>(output[i + 1]);
      if (next >= 0x80 && next <= 0x9F) return true;  // a C1 control in UTF-8
    }
  }
  return false;
}

TEST(ToolRows, NamesWithControlsAreShownEscaped) {
  const std::string name = "X\x1B]2;PWNED\x07\x1B[2J\xC2\x9B";
  struct Case {
    std::string tool;
    std::vector<std::string> args;
  };
  const std::vector<Case> cases = {
      {.tool = LZEXE_BIN, .args = {name}},
      {.tool = UNLZEXE_BIN, .args = {name + ".EXE", "OUT.EXE"}},
      {.tool = UNLZEXE_BIN, .args = {"--test", name + ".EXE"}},
      {.tool = UPACKEXE_BIN, .args = {name}},
      {.tool = COMTOEXE_BIN, .args = {name + ".COM", "OUT.EXE"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tool + " " + c.args[0]);
    testsupport::ScratchDir dir;
    const test::ToolRun run = test::RunTool(c.tool, c.args, dir.path());
    EXPECT_NE(run.exit_code, 0);
    EXPECT_FALSE(HoldsControl(run.output)) << run.output;
    EXPECT_NE(run.output.find("X\\x1b]2;PWNED\\x07\\x1b[2J\\xc2\\x9b"), std::string::npos)
        << run.output;
  }
}

}  // namespace
}  // namespace tools
