// SPDX-License-Identifier: MIT
// Start-up: the command line, the usage screen, the colour scheme and the break handler.
#include <gtest/gtest.h>

#include "frontend/program_state.h"
#include "packdesk_fixture.h"
#include "pc/hw/cpu.h"

namespace packdesk {
namespace {

using test::Child;

using StartupTest = test::PackdeskTest;

// Runs start-up with a given command tail on a simulated machine, then checks what it leaves
// behind: parsed globals, launched commands, console text and screen. Files and scripted children
// must be in place before Run, since the results are read once it has returned. The loops call
// Fresh at the head of each round, so that every row starts anew. A CommandLineCase is one row of
// the first test; its positions count characters of the tail from 0, the leading blank included,
// and 0 also stands for none.
struct CommandLineCase {
  std::string tail;
  int16_t switch_position;
  int16_t com_position;
  std::string file_name;              // after the opening steps
  std::vector<std::string> commands;  // the commands run, in order
};

// The switch position is that of the blank right before /U: in " PROG   /U" the name fills 1 to 4
// and the blanks 5 to 7, which gives 7. With no blank before it, as in PROG/U, the slash belongs
// to the path. A COM name outweighs the switch: "prog.com /u" records 9 and 5, yet is converted
// and compressed, not decompressed.
TEST_F(StartupTest, CommandLineChoosesNameAndWorkflow) {
  const std::string kDecompress = "UNLZEXE PROG.EXE $NewTmp$.EXE";
  const std::string kConvert = "COMTOEXE PROG.COM PROG.EXE";
  // The directory part stays as given (dots, ".", repeated separators); only the last
  // component loses its final extension and takes the spelling of its directory entry.
  const std::vector<CommandLineCase> cases = {
      {" PROG", 0, 0, "PROG", {"LZEXE PROG.EXE"}},
      {" PROG.EXE", 0, 0, "PROG", {"LZEXE PROG.EXE"}},
      {" prog.xyz", 0, 0, "PROG", {"LZEXE PROG.EXE"}},
      {"   PROG   ", 0, 0, "PROG", {"LZEXE PROG.EXE"}},
      {" PROG/U", 0, 0, "PROG/U", {"LZEXE PROG/U.EXE"}},
      {" sub\\prog", 0, 0, "sub\\PROG", {"LZEXE sub\\PROG.EXE"}},
      {" ./PROG", 0, 0, "./PROG", {"LZEXE ./PROG.EXE"}},
      {" sub//prog.exe", 0, 0, "sub/PROG", {"LZEXE sub/PROG.EXE"}},
      {" keen.v1/keen", 0, 0, "keen.v1/KEEN", {"LZEXE keen.v1/KEEN.EXE"}},
      {" game.v1.exe", 0, 0, "GAME.V1", {"LZEXE GAME.V1.EXE"}},
      {" ftp.example.com/PROG", 0, 0, "ftp.example.com/PROG", {"LZEXE ftp.example.com/PROG.EXE"}},
      {" prog /u", 5, 0, "PROG", {kDecompress}},
      {" PROG   /U", 7, 0, "PROG", {kDecompress}},
      {" PROG /U whatever", 5, 0, "PROG", {kDecompress}},
      {" PROG.EXE /U", 9, 0, "PROG", {kDecompress}},
      {" PROG.COM", 0, 5, "PROG", {kConvert, "LZEXE PROG.EXE"}},
      {" prog.com /u", 9, 5, "PROG", {kConvert, "LZEXE PROG.EXE"}},
      {" ftp.example.com/PROG.COM",
       0,
       21,
       "ftp.example.com/PROG",
       {"COMTOEXE ftp.example.com/PROG.COM ftp.example.com/PROG.EXE",
        "LZEXE ftp.example.com/PROG.EXE"}},
  };
  for (const CommandLineCase& c : cases) {
    SCOPED_TRACE("command tail '" + c.tail + "'");
    Fresh();
    for (const char* dir : {"PROG", "sub", "keen.v1", "ftp.example.com"}) {
      std::filesystem::create_directories(Path(dir));
    }
    WriteFile("PROG.COM", "\xC3");
    // Here the extension is at 21. The .com that ends the directory name must not count, so the
    // same path without an extension expects 0 and no conversion.
    WriteFile("ftp.example.com/PROG.COM", "\xC3");
    if (c.com_position == 0) {
      WriteFile("PROG.EXE", "MZ");
      WriteFile("ftp.example.com/PROG.EXE", "MZ");
    } else {  // the converter makes it
      const std::string made = c.file_name + ".EXE";
      // The name is captured by value because the action runs inside Run, when this block's locals
      // are gone.
      Children({Child{.act = [this, made] { WriteFile(made, "MZ"); }}});
    }
    WriteFile("PROG/U.EXE", "MZ");
    WriteFile("sub/PROG.EXE", "MZ");
    WriteFile("keen.v1/KEEN.EXE", "MZ");
    WriteFile("GAME.V1.EXE", "MZ");
    Run(c.tail);
    EXPECT_EQ(SwitchPosition, c.switch_position);
    EXPECT_EQ(ComPosition, c.com_position);
    EXPECT_EQ(FileName, c.file_name);
    std::vector<std::string> commands;
    for (const test::Launched& run : launched) commands.push_back(run.tail);
    std::vector<std::string> expected;
    for (const std::string& command : c.commands) expected.push_back("/C " + command);
    EXPECT_EQ(commands, expected);
  }
}

// The blank before this switch is at 0, the value that also means no switch, so /U is taken as the
// name and fails as a missing file before anything is launched.
TEST_F(StartupTest, SlashUAloneIsAFileName) {
  EXPECT_EQ(Run(" /U"), 1);
  EXPECT_EQ(SwitchPosition, 0);
  EXPECT_EQ(FileName, "/U");
  EXPECT_TRUE(launched.empty());
  EXPECT_EQ(Text(1, 1, 17), "Can't access file");
}

TEST_F(StartupTest, NoNameShowsTheUsageText) {
  for (std::string tail : {std::string(), std::string("    ")}) {
    SCOPED_TRACE("command tail '" + tail + "'");
    Fresh();
    // The whole console output is compared, so nothing may be left in it from before.
    host.console.clear();
    EXPECT_EQ(Run(tail), 0);
    EXPECT_EQ(host.console,
              "PACKDESK v. 3.00\r\n"
              "Syntax:  PACKDESK [name of EXE or COM file to be compressed]\r\n"
              "         Extension is required for COM files, but not for EXE\r\n"
              "         To decompress type:  PACKDESK EXEfilename /u\r\n");
    EXPECT_FALSE(machine().memory().video_written());
    pc::ScreenState screen = machine().Screen();
    EXPECT_TRUE(screen.cursor_visible);
    EXPECT_EQ(screen.cursor_start, 6);
    EXPECT_EQ(screen.cursor_end, 7);
    EXPECT_TRUE(launched.empty());
  }
}

TEST_F(StartupTest, ColourSchemeFollowsTheDisplay) {
  struct SchemeCase {
    bool monochrome;
    // Text attributes hold the background in the high four bits and the foreground in the low: 79
    // is 4 * 16 + 15, white on red, and 112 is 7 * 16 + 0, black on grey.
    uint8_t hilite, bright, cursor_top, cursor_bottom;
  };
  for (const SchemeCase& c : {SchemeCase{false, 79, 12, 6, 7}, SchemeCase{true, 112, 15, 11, 13}}) {
    SCOPED_TRACE(c.monochrome ? "monochrome" : "colour");
    Fresh();
    host.monochrome = c.monochrome;
    WriteFile("PROG.EXE", "MZ");
    Run(" PROG");
    ASSERT_EQ(launched.size(), 1u);
    // The title has to be read from the screen kept with the launch, because the final screen has
    // that place blanked.
    EXPECT_EQ(launched[0].Text(25, 29, 22), "   PACKDESK, v 3.00   ");
    EXPECT_EQ(launched[0].Attr(25, 29), c.hilite);  // title line
    EXPECT_EQ(Attr(25, 29), 7);                     // blanked at the end
    EXPECT_EQ(Attr(1, 1), c.hilite);                // heading
    EXPECT_EQ(Attr(2, 1), c.bright);                // separator lines
    EXPECT_EQ(Attr(24, 80), c.bright);
    EXPECT_EQ(Attr(22, 1), 11);         // work window
    EXPECT_EQ(Attr(10, 27), c.hilite);  // summary heading
    EXPECT_EQ(Attr(9, 24), c.bright);   // box frame
    pc::ScreenState screen = machine().Screen();
    EXPECT_EQ(screen.cursor_start, c.cursor_top);
    EXPECT_EQ(screen.cursor_end, c.cursor_bottom);
  }
}

TEST_F(StartupTest, BreakDoesNotEndTheRun) {
  WriteFile("PROG.EXE", "MZ");
  // Filled in while the child runs, so the check is on the vector in force at that time, not after
  // the program has ended.
  pc::IsrPtr handler = nullptr;
  // Ctrl-C and Ctrl-Break typed while the child runs.
  Children({Child{.typed = {0x2E03, 0x0000},
                  .act = [&] { handler = machine().vector(pc::kIntBreak); }}});
  EXPECT_EQ(Run(" PROG"), 7);  // the stand-in compressor reports no sizes
  EXPECT_NE(handler, nullptr);
  // The summary heading shows that the run went on past the child in spite of both keys.
  EXPECT_EQ(Text(10, 27, 20), " SUMMARY:  PROG.EXE ");
}

}  // namespace
}  // namespace packdesk
