// SPDX-License-Identifier: MIT
// One whole compression through real program execution: the command interpreter finds a
// compressor script on the search path, which reads the stuffed answer and writes its report.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "frontend/launch.h"
#include "packdesk_fixture.h"
#include "pc/exec/exec.h"

namespace packdesk {
namespace {

using RealChildTest = test::PackdeskTest;

// Replaces the scripted child with a shell script that is found through PATH and run for real. The
// script reads one line from the stuffed keys, echoes it, prints sizes and gain in the wording the
// scan knows, and overwrites the program file. In printf, \303\240 is the UTF-8 form of the
// accented a.
const std::string kCompressorScript =
    "#!/bin/sh\n"
    "read answer\n"
    "echo \"compressor script, answer $answer, file $1\"\n"
    "printf 'Passage de 1000 \\303\\240 800 octets.\\n'\n"
    "printf 'Gain: 200 octets (20%%), bien.\\n'\n"
    "printf 'MZ packed' > \"$1\"\n";

TEST_F(RealChildTest, CompressorScriptOnTheSearchPath) {
  std::filesystem::create_directories(Path("bin"));
  WriteFile("bin/lzexe", kCompressorScript);
  // The script needs execute permission to be run by name.
  std::filesystem::permissions(Path("bin/lzexe"), std::filesystem::perms::owner_all);
  WriteFile("PROG.EXE", "MZ a program of a thousand bytes");
  SetStamp("PROG.EXE", 1996, 2, 3, 4, 5, 6);
  machine().program_path = (std::filesystem::path(COMMAND_COM).parent_path() / "packdesk").string();
  machine().environment["PATH"] = Path("bin").string() + ":/usr/bin:/bin";
  LaunchHook = &pc::dos::Exec;

  EXPECT_EQ(Run(" PROG"), 0);
  EXPECT_EQ(Text(4, 1, 46), "compressor script, answer O, file PROG.EXE    ");
  EXPECT_EQ(Text(13, 27, 32), " Before compression:  1000 bytes");
  EXPECT_EQ(Text(14, 27, 32), "  After compression:   800 bytes");
  EXPECT_EQ(Text(15, 27, 38), "     Size reduction:   200 bytes (20%)");
  EXPECT_EQ(Text(17, 27, 34), " File given original date and time");
  EXPECT_EQ(ReadFile("PROG.EXE"), "MZ packed");
  // The script has just rewritten the file, so the old time can only be there because PACKDESK set
  // it again.
  EXPECT_EQ(Stamp("PROG.EXE"), "1996-02-03 04:05:06");
  EXPECT_TRUE(WaitingKeys().empty());
}

}  // namespace
}  // namespace packdesk
