// SPDX-License-Identifier: MIT
// Whole runs on a test machine: the heading, the report lines under each option, the order of the
// names, the entries left out, the error boxes and their beep, and the cleared screen.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "lister/pakscan.h"
#include "lister_fixture.h"
#include "pc/dos/directory.h"
#include "pc/host/cp437.h"
#include "pc/hostfs/thread_faults.h"
#include "pc/hw/bda.h"
#include "pc/hw/memory.h"
#include "pc/program.h"

namespace fs = std::filesystem;

namespace pakscan {
namespace {

using test::Box;
using test::DosDir;
using test::MachineRun;

// Fills a scratch directory with tiny files that carry different marks, runs the lister over them
// in-process, and compares the complete console text with an expected string. Heading, Lines and
// ErrorBox build that string in the order in which the program prints its parts, so a missing,
// extra or misplaced line fails the comparison. Most tests go through RunIn; those that need the
// machine's memory after the run, or a second redirected handle, build the host and machine
// themselves. Small prepare functions change the machine, the host or the files just before the
// program starts.
constexpr char kCrLf[] = "\r\n";

std::string Lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + kCrLf;
  return text;
}

// Box ends its last line itself, so the closing pair of CR LF makes two blank lines. The opening
// pair does the same after a finished report line.
std::string ErrorBox(const std::string& message) {
  return std::string("\r\n\r\n") + Box("ERROR: " + message) + "\r\n\r\n";
}

class ListingTest : public test::ListerTest {
 protected:
  // Fits runs whose specification is the default *.EXE in the scratch directory. Tests that name
  // another file or directory build their own box. A letter other than C or U gets the heading for
  // all files.
  std::string Heading(char option) {
    std::string here = DosDir(dir);
    if (option == 'C') return Box("Files in " + here + " compressed by LZEXE");
    if (option == 'U') return Box("Files in " + here + " not compressed by LZEXE");
    return Box("All files matching *.EXE in " + here + " listed");
  }

  // Checks the beep of an error box: 560 Hz on timer channel 2, the speaker on once and off again.
  static void ExpectBeep(const MachineRun& run) {
    EXPECT_EQ(run.ports.timer_mode, 0xB6);
    // The PC timer's input clock of about 1,193,182 Hz divided by 560 gives 2130.7, cut to 2130.
    EXPECT_EQ(run.ports.timer2_divisor, 2130);
    EXPECT_EQ(run.ports.speaker_starts, 1);
    // The speaker bits must be clear again at the end; otherwise the tone would go on after the
    // program.
    EXPECT_EQ(run.ports.system_control & pc::kSpeakerOn, 0);
    EXPECT_EQ(run.bells, 1);
  }
};

// The same three files serve all the options. Under /U the line is the bare name, without the "not
// compressed - " that the full listing puts before it.
TEST_F(ListingTest, ThreeFilesUnderEachOption) {
  MakeExe("A.EXE", "LZ91");
  MakeExe("B.EXE", "");
  MakeExe("C.EXE", "LZ09");
  struct Case {
    std::string tail;
    char option;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"", 'A', {"LZEXE Ver. 0.91: A.EXE", "not compressed - B.EXE", "LZEXE Ver. 0.90: C.EXE"}},
      {" /C", 'C', {"LZEXE Ver. 0.91: A.EXE", "LZEXE Ver. 0.90: C.EXE"}},
      {" /U", 'U', {"B.EXE"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("tail \"" + c.tail + "\"");
    MachineRun run = RunIn(c.tail);
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(run.console, Heading(c.option) + Lines(c.lines));
    EXPECT_EQ(run.ports.speaker_starts, 0);
    EXPECT_EQ(run.bells, 0);
  }
}

// Five of these files appear under no option, not even A: OTHER90, NINEBL, ZEROS, SHORT31 and
// EMPTY. The first three begin their mark with "LZ" but match neither version, and the other two
// are shorter than 32 bytes. When the mark is LZ, any character, then 9, as in "LZ 9" or "LZ$9",
// the file counts as 0.90.
TEST_F(ListingTest, EveryResultUnderEveryOption) {
  MakeExe("V91.EXE", "LZ91");
  MakeExe("V90.EXE", "LZ09");
  MakeExe("BLANK9.EXE", "LZ 9");
  MakeExe("PLUS9.EXE", "LZ+9");
  MakeExe("HEX9.EXE", "LZ$9");
  MakeExe("OTHER90.EXE", "LZ90");
  MakeExe("NINEBL.EXE", "LZ9 ");
  // The explicit length keeps the two zero bytes; without it the string would stop after "LZ".
  MakeExe("ZEROS.EXE", std::string("LZ\0\0", 4));
  MakeExe("SMALL.EXE", "lz91");
  MakeExe("PLAIN.EXE", "");
  MakeFile("TEXT.EXE", "This is a text file of more than thirty-two bytes.\r\n");
  std::string exact(32, 'x');
  // The mark takes the last four of 32 bytes, and there is no "MZ" at the start. The file is still
  // reported as 0.91, so the mark alone decides. Cutting one byte off makes SHORT31, which is left
  // out.
  exact.replace(28, 4, "LZ91");
  MakeFile("EXACT32.EXE", exact);
  MakeFile("SHORT31.EXE", exact.substr(0, 31));
  MakeFile("EMPTY.EXE", "");
  MakeExe("READONLY.EXE", "LZ91");
  // Without write permission the file must still be listed, so the program may not need to open it
  // for writing.
  fs::permissions(dir / "READONLY.EXE", fs::perms::owner_read | fs::perms::group_read);

  struct Case {
    char option;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {'A',
       {"LZEXE Ver. 0.90: BLANK9.EXE", "LZEXE Ver. 0.91: EXACT32.EXE", "LZEXE Ver. 0.90: HEX9.EXE",
        "not compressed - PLAIN.EXE", "LZEXE Ver. 0.90: PLUS9.EXE", "LZEXE Ver. 0.91: READONLY.EXE",
        "not compressed - SMALL.EXE", "not compressed - TEXT.EXE", "LZEXE Ver. 0.90: V90.EXE",
        "LZEXE Ver. 0.91: V91.EXE"}},
      {'C',
       {"LZEXE Ver. 0.90: BLANK9.EXE", "LZEXE Ver. 0.91: EXACT32.EXE", "LZEXE Ver. 0.90: HEX9.EXE",
        "LZEXE Ver. 0.90: PLUS9.EXE", "LZEXE Ver. 0.91: READONLY.EXE", "LZEXE Ver. 0.90: V90.EXE",
        "LZEXE Ver. 0.91: V91.EXE"}},
      {'U', {"PLAIN.EXE", "SMALL.EXE", "TEXT.EXE"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("option ") + c.option);
    MachineRun run = RunIn(std::string(" /") + c.option);
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(run.console, Heading(c.option) + Lines(c.lines));
  }
}

// A directory large enough for the look-ups to take helper threads is listed whole, in order,
// and the same when the host refuses them threads (a process limit): from the first, or after
// one.
TEST_F(ListingTest, ALargeDirectoryIsListedTheSameWithThreadsRefused) {
  constexpr int kFiles = 340;
  const char* const kMarks[] = {"LZ91", "LZ09", ""};
  const char* const kLines[] = {"LZEXE Ver. 0.91: ", "LZEXE Ver. 0.90: ", "not compressed - "};
  std::string expected = Heading('A');
  for (int i = 0; i < kFiles; ++i) {
    char name[16];
    // The zero-padded number makes byte order equal to the order of creation, so expected can be
    // built in the same loop. The marks repeat in threes: P0000 is 0.91, P0001 is 0.90 and P0002
    // is not compressed.
    std::snprintf(name, sizeof name, "P%04d.EXE", i);
    MakeExe(name, kMarks[i % 3]);
    expected += kLines[i % 3] + std::string(name) + kCrLf;
  }
  struct Case {
    const char* what;
    int allowed;  // -1: no refusal
  } cases[] = {
      {.what = "threads to spare", .allowed = -1},
      {.what = "every thread refused", .allowed = 0},
      {.what = "threads refused after the first", .allowed = 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Declared inside the loop so that a refusal ends with its own case. It stays empty for -1,
    // where threads are not to be refused.
    std::optional<pc::hostfs::ThreadRefusal> refusal;
    if (c.allowed >= 0) refusal.emplace(c.allowed);
    MachineRun run = RunIn("");
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(run.console, expected);
  }
}

// The files are created out of order, so the listing has to be sorted. The dot (46) comes before B
// (66), which puts A.EXE before AB.EXE, and the underscore (95) comes after Z (90).
TEST_F(ListingTest, NamesInByteOrder) {
  for (const char* name : {"ZETA.EXE", "ALPHA.EXE", "MID.EXE", "_A.EXE", "Z.EXE", "B.EXE",
                           "B-2.EXE", "AB.EXE", "A.EXE", "9.EXE"}) {
    MakeExe(name, "");
  }
  MachineRun run = RunIn(" /U");
  EXPECT_EQ(run.console, Heading('U') + Lines({"9.EXE", "A.EXE", "AB.EXE", "ALPHA.EXE", "B-2.EXE",
                                               "B.EXE", "MID.EXE", "Z.EXE", "ZETA.EXE", "_A.EXE"}));
}

// Lower-case names match the default *.EXE and are shown in their own case. They come after
// SHORT.EXE because a is 97 and S is 83.
TEST_F(ListingTest, HostNamesAreHeldWhole) {
  MakeExe("a-rather-long-host-name.exe", "LZ91");
  MakeExe("a-rather-long-host-name-too.exe", "");
  MakeExe("SHORT.EXE", "");
  MachineRun run = RunIn("");
  // The hyphen (45) before the dot (46): the longer name first.
  EXPECT_EQ(run.console, Heading('A') + Lines({"not compressed - SHORT.EXE",
                                               "not compressed - a-rather-long-host-name-too.exe",
                                               "LZEXE Ver. 0.91: a-rather-long-host-name.exe"}));
}

// The A.EXE in the current directory is not compressed while the one in games is. Opening the bare
// name would therefore read the wrong file and lose the first expected line.
TEST_F(ListingTest, NamesAreOpenedInTheDirectoryOfTheSpecification) {
  MakeExe("games/A.EXE", "LZ91");
  MakeExe("games/ONLYTHERE.EXE", "LZ09");
  MakeExe("A.EXE", "");  // a file of the same name in the current directory is not the one
  const std::string games = DosDir(dir / "games");
  const std::string lines = Lines({"LZEXE Ver. 0.91: A.EXE", "LZEXE Ver. 0.90: ONLYTHERE.EXE"});
  // DOS and host separators, either case, and an absolute host path must all lead to the same
  // directory and the same heading.
  for (const std::string& spec : {std::string("games\\*.exe"), std::string("GAMES\\*.EXE"),
                                  (dir / "games/*.exe").string(), std::string("games/*.exe")}) {
    SCOPED_TRACE(spec);
    MachineRun run = RunIn(" /c " + spec);
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(run.console, Box("Files in " + games + " compressed by LZEXE") + lines);
  }
  fs::create_directories(dir / "elsewhere");
  // From a sibling directory the specification has to climb through "..", and the heading must
  // still show the resolved path. Both files are compressed, so /U prints the heading alone and
  // ends with 0.
  fs::current_path(dir / "elsewhere");
  MachineRun run = RunIn(" ..\\games\\*.EXE /U");
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(run.console, Box("Files in " + games + " not compressed by LZEXE"));
}

// A directory that matches the pattern counts as found, so the run ends with 0 and no error box,
// unlike a search with no match at all. The heading appears only once there is a file to go with
// it.
TEST_F(ListingTest, PlainDirectoriesAreLeftOut) {
  fs::create_directories(dir / "SUB.EXE");
  MachineRun only_directories = RunIn("");
  EXPECT_EQ(only_directories.code, 0);
  EXPECT_EQ(only_directories.console, "");  // no heading, no line

  MakeExe("A.EXE", "");
  MachineRun run = RunIn(" /U");
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(run.console, Heading('U') + Lines({"A.EXE"}));
}

// Passed to RunIn as the prepare step, so the directory must already exist when the run is
// started. The relative name works because the scratch directory is current.
void HideSubdirectory(pc::Machine&, pc::test::VirtualHost&) {
  EXPECT_TRUE(pc::dos::SetAttributes("SUB.EXE", pc::dos::kAttrHidden).ok());
}

// The hidden bit keeps SUB.EXE from being skipped as a plain directory. In name order it falls
// between the two files, so A.EXE is reported and the run stops before Z.EXE.
TEST_F(ListingTest, ADirectoryWithAnotherBitStopsTheRunAtItsTurn) {
  MakeExe("A.EXE", "LZ91");
  MakeExe("Z.EXE", "LZ91");
  fs::create_directories(dir / "SUB.EXE");
  MachineRun run = RunIn(" /C", -1, &HideSubdirectory);
  EXPECT_EQ(run.code, 1);
  EXPECT_EQ(run.console, Heading('C') + Lines({"LZEXE Ver. 0.91: A.EXE"}) +
                             ErrorBox("input file SUB.EXE does not exist in current directory"));
  ExpectBeep(run);
}

// The directory holds A.COM, so it is the pattern that fails and not an empty directory. A missing
// directory and the drives b: and q: give the same message, and no heading comes before it.
TEST_F(ListingTest, NothingFound) {
  MakeExe("A.COM", "");
  for (const std::string& tail : {std::string(""), std::string(" nosuch\\*.EXE"),
                                  std::string(" b:*.exe"), std::string(" q:*.exe")}) {
    SCOPED_TRACE("tail \"" + tail + "\"");
    MachineRun run = RunIn(tail);
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(run.console, ErrorBox("No file found matching file specification"));
    ExpectBeep(run);
  }
}

// The socket stands between two good files: the line for A.EXE stays, and C.EXE is never reached.
TEST_F(ListingTest, AFileThatCannotBeOpened) {
  MakeExe("A.EXE", "");
  MakeSocket("B.EXE");
  MakeExe("C.EXE", "");
  MachineRun run = RunIn("");
  EXPECT_EQ(run.code, 1);
  EXPECT_EQ(run.console, Heading('A') + Lines({"not compressed - A.EXE"}) +
                             ErrorBox("cannot open input file B.EXE"));
  ExpectBeep(run);
}

// Other tests build their expected text with Box, so it is checked here against literal bytes. Ten
// characters give a rule of 12, and the two corners make 14.
TEST_F(ListingTest, ABoxIsFourCharactersWiderThanItsText) {
  EXPECT_EQ(Box("0123456789"),
            "\xDA\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xBF\r\n"
            "\xB3 0123456789 \xB3\r\n"
            "\xC0\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xD9\r\n");
}

// The screen before the run: the cursor on row 6, column 11, over a blinking yellow-on-blue cell.
void PaintScreen(pc::Machine& machine, pc::test::VirtualHost&) {
  auto video = machine.memory().Video(pc::kColorSegment);
  for (size_t i = 0; i < pc::kPageBytes; i += 2) {
    // A cell is two bytes, the character and then its attribute. The filler 4Fh differs from the
    // cell under the cursor, so a clear that took its colour from another cell would show.
    video[i] = 'x';
    video[i + 1] = 0x4F;
  }
  video[(5 * pc::kColumns + 10) * 2 + 1] = 0x9E;
  // The row goes in the high byte and the column in the low one, both counted from zero: 050Ah for
  // row 5, column 10.
  machine.memory().Write16(pc::bda::kSegment, pc::bda::kCursorPos, 5 << 8 | 10);
}

// Changes only the stored mode byte and leaves the painted cells alone. The run is expected to end
// in mode 3 from this start as well.
void PaintScreenInGraphics(pc::Machine& machine, pc::test::VirtualHost& host) {
  PaintScreen(machine, host);
  machine.memory().Write8(pc::bda::kSegment, pc::bda::kVideoMode, 0x12);
}

// Builds the machine here because RunIn destroys its own before returning, and the video memory
// and BIOS data have to be read after the run.
TEST_F(ListingTest, TheScreenIsClearedInTheAttributeUnderTheCursor) {
  MakeExe("A.EXE", "");
  for (auto prepare : {&PaintScreen, &PaintScreenInGraphics}) {
    pc::test::VirtualHost host;
    pc::Machine machine(host);
    prepare(machine, host);
    int code = pc::RunOn(machine, &PakscanMain);
    EXPECT_EQ(code, 0);
    auto video = machine.memory().Video(pc::kColorSegment);
    int wrong = 0;
    for (size_t i = 0; i < pc::kRows * pc::kColumns * 2; i += 2) {
      // The cell under the cursor held 9Eh. With the blink bit, 80h, removed it becomes 1Eh, the
      // attribute expected across the cleared screen.
      if (video[i] != ' ' || video[i + 1] != 0x1E) ++wrong;
    }
    EXPECT_EQ(wrong, 0) << "cells not blank in attribute 1Eh";
    EXPECT_EQ(machine.memory().Read16(pc::bda::kSegment, pc::bda::kCursorPos), 0);
    EXPECT_EQ(machine.memory().Read8(pc::bda::kSegment, pc::bda::kVideoMode), 3);
    EXPECT_GE(host.console_clears, 1);
    EXPECT_FALSE(host.taken_over);
    EXPECT_EQ(host.console, Heading('A') + Lines({"not compressed - A.EXE"}));
  }
}

// Covers a normal listing, the usage text, a failure partway and a search that finds nothing. Text
// written before an error exit must reach the file too, followed by the error box.
TEST_F(ListingTest, RedirectedOutputIsCompleteOnEveryEnding) {
  MakeExe("A.EXE", "LZ91");
  MakeSocket("B.EXE");
  struct Case {
    std::string tail;
    int code;
    std::string text;
    bool beep;
  };
  const Case cases[] = {
      {" A.EXE", 0,
       Box("All files matching A.EXE in " + DosDir(dir) + " listed") +
           Lines({"LZEXE Ver. 0.91: A.EXE"}),
       false},
      {" /?", 0, test::kUsageText, false},
      {" /C", 1,
       Heading('C') + Lines({"LZEXE Ver. 0.91: A.EXE"}) + ErrorBox("cannot open input file B.EXE"),
       true},
      {" NONE", 1, ErrorBox("No file found matching file specification"), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("tail \"" + c.tail + "\"");
    // This name matches none of the specifications used here, so the output file does not turn up
    // in its own listing.
    fs::path out = dir / "redirected.txt";
    int fd = open(out.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    MachineRun run = RunIn(c.tail, fd);
    close(fd);
    EXPECT_EQ(run.code, c.code);
    // The host file holds UTF-8 while the expected text is in code page 437. A box line byte C4h,
    // for example, becomes the three bytes E2 94 80.
    EXPECT_EQ(test::ReadFile(out), pc::Cp437ToUtf8(c.text));
    EXPECT_EQ(run.console, "");
    EXPECT_EQ(run.console_clears, 1) << "the screen is cleared all the same";
    EXPECT_EQ(run.ports.speaker_starts, c.beep ? 1 : 0);
    fs::remove(out);
  }
}

TEST_F(ListingTest, FullDiskEndsWith101AndANoticeOnStandardError) {
  MakeExe("A.EXE", "");
  fs::path notice = dir / "notice.txt";
  int err = open(notice.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
  // On this device writes fail with "no space left", which stands in for a full disk.
  int full = open("/dev/full", O_WRONLY);
  ASSERT_GE(err, 0);
  ASSERT_GE(full, 0);
  pc::test::VirtualHost host;
  host.standard_handles[1] = full;
  // RunIn can redirect only standard output, so the host is set up by hand to catch the notice
  // from standard error.
  host.standard_handles[2] = err;
  pc::Machine machine(host);
  EXPECT_EQ(pc::RunOn(machine, &PakscanMain), 101);
  close(full);
  close(err);
  EXPECT_EQ(test::ReadFile(notice), "PAKSCAN: write error 101 on standard output\r\n");
  EXPECT_EQ(host.console, "");
}

void TypeCtrlC(pc::Machine&, pc::test::VirtualHost& host) {
  // The scan code of the C key is in the high byte and character 3, Ctrl-C, in the low one. The
  // key is already waiting when the program starts.
  host.Press(0x2E03);
}

TEST_F(ListingTest, CtrlCEndsTheRunWith255) {
  MakeExe("A.EXE", "");
  EXPECT_EQ(RunIn("", -1, &TypeCtrlC).code, 255);
}

}  // namespace
}  // namespace pakscan
