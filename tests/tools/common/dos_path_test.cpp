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
      {"C:\\" + root.substr(1) + "\\SUB\\X.EXE", root + "/Sub/X.EXE"},
      {"c:" + root + "/prog.EXE", root + "/prog.exe"},
      // As the emulated DOS matches names: code page 437 capitals, stand-ins.
      {"PR\xC3\x89.EXE", "pr\xC3\xA9.exe"},           // PRÉ.EXE
      {"{E697A5}.EXE", "\xE6\x97\xA5.exe"},           // the stand-in, not the literal name
      {"{7B}E697A5}.EXE", "{E697A5}.EXE"},            // which has its own
      {"\xE6\x97\xA5.EXE", "\xE6\x97\xA5.exe"},       // the host character itself
      {"SUB\\{E4B8AD}.NEW", "Sub/\xE4\xB8\xAD.NEW"},  // a new file gets the host name spelt
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ResolveDosPath(c.dos).string(), c.host) << c.dos;
  }
}

}  // namespace
}  // namespace tools
