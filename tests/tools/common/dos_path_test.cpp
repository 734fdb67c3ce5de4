// SPDX-License-Identifier: MIT
// DOS names on a case-sensitive host.
#include "tools/common/dos_path.h"

#include <gtest/gtest.h>

#include "tests/support/scratch_dir.h"

namespace tools {
namespace {

TEST(DosPathTest, ResolvesEachComponentIgnoringCase) {
  testsupport::ScratchDir dir;
  dir.WriteBytes("prog.exe", {1});
  dir.WriteBytes("Both.EXE", {1});
  dir.WriteBytes("both.exe", {1});
  dir.WriteBytes("BOTH.EXE", {1});
  dir.WriteBytes("Sub/Deep/tool.exe", {1});
  dir.WriteBytes("Sub/X.EXE", {1});
  dir.WriteBytes("exact.EXE", {1});
  dir.WriteBytes("EXACT.EXE", {1});
  dir.WriteBytes("pr\xC3\xA9.exe", {1});    // pré.exe
  dir.WriteBytes("\xE6\x97\xA5.exe", {1});  // 日.exe
  dir.WriteBytes("{E697A5}.EXE", {1});      // a name that reads as a stand-in
  dir.WriteBytes("keen.v1/Keen.exe", {1});
  dir.WriteBytes("ftp.example.com/game.exe", {1});
  dir.WriteBytes("game.v1.exe", {1});
  const testsupport::InDirectory here(dir.path());
  const std::string root = dir.path().string();

  struct Case {
    std::string dos;
    std::string host;
  };
  const std::vector<Case> cases = {
      {"PROG.EXE", "prog.exe"},
      {"prog.exe", "prog.exe"},
      {"EXACT.EXE", "EXACT.EXE"},  // the exact spelling wins
      {"Exact.exe", "EXACT.EXE"},  // else the first variant in byte order
      {"both.EXE", "BOTH.EXE"},
      {"SUB\\DEEP\\TOOL.EXE", "Sub/Deep/tool.exe"},
      {"sub/x.exe", "Sub/X.EXE"},
      {".\\SUB\\X.EXE", "./Sub/X.EXE"},
      {"SUB\\NEW.EXE", "Sub/NEW.EXE"},  // a new file keeps the name as given
      {"NODIR\\FILE.EXE", "NODIR/FILE.EXE"},
      {"C:PROG.EXE", "prog.exe"},  // the current directory of drive C
      {std::string("C:\\").append(root.substr(1)) + "\\SUB\\X.EXE", root + "/Sub/X.EXE"},
      {"c:" + root + "/prog.EXE", root + "/prog.exe"},
      // As the emulated DOS matches names: code page 437 capitals, stand-ins.
      {"PR\xC3\x89.EXE", "pr\xC3\xA9.exe"},           // PRÉ.EXE
      {"{E697A5}.EXE", "\xE6\x97\xA5.exe"},           // the stand-in, not the literal name
      {"{7B}E697A5}.EXE", "{E697A5}.EXE"},            // which has its own
      {"\xE6\x97\xA5.EXE", "\xE6\x97\xA5.exe"},       // the host character itself
      {"SUB\\{E4B8AD}.NEW", "Sub/\xE4\xB8\xAD.NEW"},  // a new file gets the host name spelt
      // Linux paths as they stand: dots in directory names, two dots in the last component,
      // repeated separators, "." and "..".
      {"KEEN.V1/KEEN.EXE", "keen.v1/Keen.exe"},
      {"keen.v1\\keen.exe", "keen.v1/Keen.exe"},
      {"FTP.EXAMPLE.COM/GAME.EXE", "ftp.example.com/game.exe"},
      {"GAME.V1.EXE", "game.v1.exe"},
      {"KEEN.V1//KEEN.EXE", "keen.v1/Keen.exe"},
      {"./KEEN.V1/./KEEN.EXE", "./keen.v1/./Keen.exe"},
      {"SUB/../KEEN.V1/KEEN.EXE", "Sub/../keen.v1/Keen.exe"},
      {"KEEN.V1/../GAME.V1.EXE", "keen.v1/../game.v1.exe"},
      {root + "//KEEN.V1/KEEN.EXE", root + "/keen.v1/Keen.exe"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ResolveDosPath(c.dos).string(), c.host) << c.dos;
  }
}

}  // namespace
}  // namespace tools
