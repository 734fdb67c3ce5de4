// SPDX-License-Identifier: MIT
// Reading the command line: parameters, options, the usage text and the directory of the
// specification.
#include "lister/command_line.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "lister/listing_state.h"
#include "lister/output.h"
#include "lister_fixture.h"
#include "pc/machine.h"
#include "tests/support/virtual_host.h"

namespace fs = std::filesystem;

namespace pakscan {
namespace {

using test::DosDir;

// Runs the command-line parser on tables of command tails and checks what it leaves in the
// program's global state. Parse starts each run from reset state and copies the results into a
// Parsed, so a later run cannot change values still to be compared. The specification and option
// are checked on their own; the directory tests also set the current directory first, because
// relative specifications are resolved against it.
struct Parsed {
  bool usage = false;
  std::string spec;
  char option = 0;
  std::string dir;
  std::string console;
};

// ParseCommandLine on a fresh test machine, the console as standard output.
Parsed Parse(const std::string& tail) {
  pc::test::VirtualHost host;
  pc::Machine machine(host);
  machine.command_tail = tail;
  // The parser reports through globals, so without this reset an option or specification from the
  // previous case could pass for the result of this one.
  ResetState();
  Out = TextStream{};
  OpenOutput();
  Parsed p;
  try {
    ParseCommandLine();
  } catch (const pc::ProgramExit& exit) {
    // Any ProgramExit counts as the usage text; the table test then compares the console output to
    // confirm it.
    p.usage = true;
    EXPECT_EQ(exit.code, 0) << "usage exit code for \"" << tail << "\"";
  }
  // Closed before the console is copied, so that output still held by the stream is not missed.
  Out.Close();
  p.spec = FileSpec;
  p.option = ListOption;
  p.dir = SpecDir;
  p.console = host.console;
  return p;
}

TEST(CommandLine, ParametersAndOptions) {
  struct Case {
    std::string tail;
    std::string spec;  // empty: the usage text
    char option;
  };
  const Case cases[] = {
      {"", "*.EXE", 'A'},
      {" /u", "*.EXE", 'U'},
      {" /U", "*.EXE", 'U'},
      {" /Uncompressed", "*.EXE", 'U'},
      {" /c", "*.EXE", 'C'},
      {" /COMPRESSED", "*.EXE", 'C'},
      {" /A", "*.EXE", 'A'},
      {" /C /U", "*.EXE", 'U'},  // the last option wins
      {" /", "", 0},
      {" /X", "", 0},
      {" /?", "", 0},
      {" ?", "", 0},
      {" prog /?", "", 0},
      {" /C prog /? x", "", 0},
      {" prog ?", "?.EXE", 'A'},
      {" a.exe b.exe", "B.EXE", 'A'},  // the last specification wins
      {" prog", "PROG.EXE", 'A'},
      {" *.com", "*.COM.EXE", 'A'},
      {" a.exe.bak", "A.EXE.BAK", 'A'},
      {" *", "*.EXE", 'A'},
      {" /c prog", "PROG.EXE", 'C'},
      {"\tprog\x01/c\x1f", "PROG.EXE", 'C'},  // split at every code of 32 or less
      {"   ", "*.EXE", 'A'},
      {" games\\*.exe /u", "GAMES\\*.EXE", 'U'},
      // A parameter with a further separator after its slash is a host path.
      {" /home/me/games/*.exe", "/HOME/ME/GAMES/*.EXE", 'A'},
      {" /u /x/y", "/X/Y.EXE", 'U'},
      {" /a\\b", "/A\\B.EXE", 'A'},
      {" /C/", "/C/.EXE", 'A'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("tail \"" + c.tail + "\"");
    Parsed p = Parse(c.tail);
    // For usage rows the option column is not compared, so its 0 is only a filler.
    if (c.spec.empty()) {
      EXPECT_TRUE(p.usage);
      EXPECT_EQ(p.console, test::kUsageText);
    } else {
      EXPECT_FALSE(p.usage);
      EXPECT_EQ(p.spec, c.spec);
      EXPECT_EQ(p.option, c.option);
      EXPECT_EQ(p.console, "");
    }
  }
}

TEST(CommandLine, SplitParameters) {
  // Code 0x7F is above 32 and stays in its parameter, while the doubled tab and the final carriage
  // return produce no empty entries.
  EXPECT_EQ(SplitParameters(" a\t\tb\x7f c\r"), (std::vector<std::string>{"a", "b\x7f", "c"}));
  EXPECT_TRUE(SplitParameters(" \x01\x02 ").empty());
}

class SpecDirTest : public test::ListerTest {};

TEST_F(SpecDirTest, FullPathOfTheSpecification) {
  fs::create_directories(dir / "tools" / "sub");
  fs::current_path(dir / "tools");
  const std::string tools = DosDir(dir / "tools");
  const std::string parent = DosDir(dir);
  const std::string tools_path = (dir / "tools").string();
  struct Case {
    std::string tail;
    std::string spec_dir;
  };
  // Relative rows start in tools: "sub\..\..\" enters sub, returns to tools and ends in its
  // parent.
  const Case cases[] = {
      {"", tools},
      {" prog", tools},
      {" ..\\*.exe", parent},
      {" sub\\..\\..\\*.exe", parent},
      {" .\\sub\\*.exe", tools + "SUB\\"},
      {" c:*.exe", tools},
      {" \\*.exe", "C:\\"},
      {" c:\\x\\..\\..\\..\\*.exe", "C:\\"},  // ".." never removes the drive
      {" /tmp/x/*.exe", "C:\\TMP\\X\\"},
      {" " + tools_path + "/*.exe", tools},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("tail \"" + c.tail + "\"");
    EXPECT_EQ(Parse(c.tail).dir, c.spec_dir);
  }

  // At the root the result is the drive with a single backslash, not a doubled one.
  fs::current_path("/");
  EXPECT_EQ(Parse("").dir, "C:\\");
}

TEST_F(SpecDirTest, CutTo67Characters) {
  fs::path deep = dir;
  // Each level adds 11 characters with its separator, 88 over the eight levels.
  for (int i = 0; i < 8; ++i) deep /= "directory" + std::to_string(i);
  fs::create_directories(deep);
  fs::current_path(deep);
  std::string full = DosDir(deep);
  // With a shorter path substr would return it whole, and the test would pass without any cut.
  ASSERT_GT(full.size(), kMaxSpecDir);
  EXPECT_EQ(Parse("").dir, full.substr(0, kMaxSpecDir));
}

}  // namespace
}  // namespace pakscan
