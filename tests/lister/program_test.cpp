// SPDX-License-Identifier: MIT
// The built program at a terminal with its standard output redirected to a file: what the file
// holds on every ending, the exit codes, the terminal cleared and the bell rung there, a full
// disk, and host paths on the command line.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "lister_fixture.h"
#include "pc/host/cp437.h"

namespace fs = std::filesystem;

namespace pakscan {
namespace {

using test::Box;
using test::DosDir;
using test::ProgramRun;

// Cursor home, then erase the whole screen, in this order; the tests compare the exact bytes.
constexpr char kClearAndHome[] = "\x1b[H\x1b[2J";

class ProgramTest : public test::ListerTest {};

TEST_F(ProgramTest, ListingReachesTheFileInUnicode) {
  MakeExe("A.EXE", "LZ91");
  MakeExe("B.EXE", "");
  // Lower case, yet matched by *.EXE: the match ignores case, and the listing keeps the name as
  // the disk has it.
  MakeExe("c.exe", "LZ09");
  ProgramRun run = RunProgram({});
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(run.out, pc::Cp437ToUtf8(Box("All files matching *.EXE in " + DosDir(dir) + " listed") +
                                     "LZEXE Ver. 0.91: A.EXE\r\nnot compressed - B.EXE\r\n"
                                     "LZEXE Ver. 0.90: c.exe\r\n"));
  // Checked against literal characters, because the expected text above comes from Cp437ToUtf8 and
  // a wrong mapping there could go unseen.
  EXPECT_NE(run.out.find("\u250c\u2500"), std::string::npos) << "box drawn in line characters";
  EXPECT_EQ(run.terminal.find(kClearAndHome), 0u) << "the terminal is cleared first";
  EXPECT_EQ(run.terminal.find('\a'), std::string::npos);
  EXPECT_EQ(run.err, "");
}

TEST_F(ProgramTest, UsageTextReachesTheFileWhole) {
  ProgramRun run = RunProgram({"/?"});
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(run.out, test::kUsageText);  // plain ASCII but for the BEL
}

TEST_F(ProgramTest, ErrorBoxReachesTheFileAndTheBellTheTerminal) {
  ProgramRun run = RunProgram({"*.XYZ"});
  EXPECT_EQ(run.code, 1);
  EXPECT_EQ(run.out,
            pc::Cp437ToUtf8("\r\n\r\n" + Box("ERROR: No file found matching file specification") +
                            "\r\n\r\n"));
  EXPECT_EQ(run.terminal.find(kClearAndHome), 0u);
  EXPECT_NE(run.terminal.find('\a'), std::string::npos) << "the beep rings the terminal's bell";
}

TEST_F(ProgramTest, ManyLinesBeforeAnErrorAllReachTheFile) {
  // More text than one buffer holds, then an error box.
  std::string lines;
  // Five digits throughout keep the order of names equal to the order of numbers, so the expected
  // lines can be built in the loop. Each line is 29 bytes (17 before the name, 10 of name, CR LF),
  // so the 2,000 make 58,000 bytes.
  for (int i = 10000; i < 12000; ++i) {
    const std::string number = std::to_string(i);
    std::string name = "F" + number + ".EXE";
    MakeExe(name, "LZ91");
    lines += "LZEXE Ver. 0.91: " + name + "\r\n";
  }
  // A socket matches *.EXE but cannot be opened as a file. ZZ sorts after every F name, so the
  // error comes after all the lines.
  MakeSocket("ZZ.EXE");
  ProgramRun run = RunProgram({});
  EXPECT_EQ(run.code, 1);
  EXPECT_EQ(run.out,
            pc::Cp437ToUtf8(Box("All files matching *.EXE in " + DosDir(dir) + " listed") + lines +
                            "\r\n\r\n" + Box("ERROR: cannot open input file ZZ.EXE") + "\r\n\r\n"));
}

TEST_F(ProgramTest, FullDiskEndsWith101AndANotice) {
  MakeExe("A.EXE", "");
  for (bool at_terminal : {true, false}) {
    // A listing, /X and a specification without a match: whatever code the run would have ended
    // with, the failed write decides it.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{}, std::vector<std::string>{"/X"},
          std::vector<std::string>{"NONE"}}) {
      SCOPED_TRACE(std::string(args.empty() ? "listing" : args[0]) +
                   (at_terminal ? " at a terminal" : " headless"));
      // /dev/full can be opened, but each write to it fails as on a full disk.
      ProgramRun run = RunProgram(args, "/dev/full", {}, at_terminal);
      EXPECT_EQ(run.code, 101);
      EXPECT_EQ(run.err, "PAKSCAN: write error 101 on standard output\r\n");
    }
  }
}

TEST_F(ProgramTest, HeadlessListingReachesTheFile) {
  MakeExe("A.EXE", "LZ91");
  MakeExe("B.EXE", "");
  ProgramRun run = RunProgram({"/U"}, "", {}, false);
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(run.out, pc::Cp437ToUtf8(Box("Files in " + DosDir(dir) + " not compressed by LZEXE") +
                                     "B.EXE\r\n"));
}

TEST_F(ProgramTest, ListingOnTheTerminalItself) {
  MakeExe("A.EXE", "LZ91");
  // /dev/tty is the program's controlling terminal, so the listing arrives in the same stream as
  // the clearing sequence.
  ProgramRun run = RunProgram({"/C"}, "/dev/tty");
  EXPECT_EQ(run.code, 0);
  // The terminal turns each LF into CR LF.
  std::string shown = pc::Cp437ToUtf8(Box("Files in " + DosDir(dir) + " compressed by LZEXE") +
                                      "LZEXE Ver. 0.91: A.EXE\r\n");
  // The insertion moves the LF one place on, hence the step of 2: an LF at 5 gets its CR at 5,
  // then stands at 6, and the search resumes at 7. A step of 1 would find the same LF forever.
  for (size_t at = 0; (at = shown.find('\n', at)) != std::string::npos; at += 2) {
    shown.insert(at, 1, '\r');
  }
  EXPECT_EQ(run.terminal, kClearAndHome + shown);
}

TEST_F(ProgramTest, HostPathsAsSpecifications) {
  MakeExe("games/PACKED.EXE", "LZ91");
  MakeExe("games/plain.exe", "");
  MakeExe("PACKED.EXE", "");  // the current directory's file of the same name is not listed
  const std::string games = DosDir(dir / "games");
  // An absolute path, a pattern in lower case, a backslash and a bare * must all give the same
  // heading and the same file; /C keeps plain.exe out.
  for (const std::string& spec :
       {(dir / "games" / "*.EXE").string(), (dir / "games").string() + "/*.exe",
        std::string("games\\*.EXE"), std::string("games/*")}) {
    SCOPED_TRACE(spec);
    ProgramRun run = RunProgram({spec, "/C"});
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(run.out, pc::Cp437ToUtf8(Box("Files in " + games + " compressed by LZEXE") +
                                       "LZEXE Ver. 0.91: PACKED.EXE\r\n"));
  }
  // Started in /, so the absolute path must find the directory without help from the current one.
  ProgramRun from_elsewhere = RunProgram({(dir / "games" / "*.EXE").string(), "/U"}, "", "/");
  EXPECT_EQ(from_elsewhere.code, 0);
  EXPECT_EQ(
      from_elsewhere.out,
      pc::Cp437ToUtf8(Box("Files in " + games + " not compressed by LZEXE") + "plain.exe\r\n"));
}

}  // namespace
}  // namespace pakscan
