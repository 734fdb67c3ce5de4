// SPDX-License-Identifier: MIT
// A command line longer than the programs' texts can hold is refused before anything runs, on
// standard error, whatever its length; no length wraps round to name another file.
#include <gtest/gtest.h>

#include "session.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;

using CommandLineLength = Session;

struct LongLineCase {
  std::string program;
  std::vector<std::string> args;
  std::string notice;  // the start of what standard error holds
};

TEST_F(CommandLineLength, TooLongIsRefusedBeforeAnythingRuns) {
  const std::string x32768 = "PROG" + std::string(32768 - 4, 'X');
  const std::string x65536 = "PROG" + std::string(65536, 'X');  // the length wraps to "PROG"
  const std::vector<LongLineCase> cases = {
      {"packdesk", {x32768}, "packdesk: the command line is too long (32769 characters"},
      {"packdesk", {x65536}, "packdesk: the command line is too long (65541 characters"},
      {"packdesk", {x65536, "/U"}, "packdesk: the command line is too long (65544 characters"},
      {"packdesk", {"PROG", std::string(70000, ' ')}, "packdesk: the command line is too long"},
      {"pakscan", {x65536}, "pakscan: the command line is too long (65541 characters"},
      {"pakscan", {"*.EXE", std::string(32768, 'A')}, "pakscan: the command line is too long"},
  };
  work_.CopyIn(TESTDATA_DIR "/RELOCS.EXE", "PROG.EXE");
  SetModificationTime(work_.File("PROG.EXE"), TestStamp());
  const std::string before = work_.Read("PROG.EXE");
  for (const LongLineCase& c : cases) {
    SCOPED_TRACE(c.notice);
    std::vector<std::string> argv = {bin_ + "/" + c.program};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    HeadlessRun run = RunHeadless(argv, work_.path(), env_, "", 30s);
    EXPECT_EQ(run.status, 64);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err.substr(0, c.notice.size()), c.notice);
    EXPECT_TRUE(run.err.ends_with(" characters, at most 8192)\n")) << run.err.substr(0, 80);
    EXPECT_EQ(work_.Names(), std::vector<std::string>{"PROG.EXE"});
    EXPECT_EQ(work_.Read("PROG.EXE"), before);
    EXPECT_EQ(ModificationTime(work_.File("PROG.EXE")), TestStamp());
  }
}

// The longest line taken is worked on as usual: the name names no file.
TEST_F(CommandLineLength, LongestLineIsTaken) {
  HeadlessRun run =
      RunHeadless({bin_ + "/packdesk", std::string(8191, 'P')}, work_.path(), env_, "", 30s);
  EXPECT_EQ(run.status, 1);  // the access check finds no such file
  EXPECT_EQ(run.err, "");
}

}  // namespace
}  // namespace e2e
