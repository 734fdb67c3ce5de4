// SPDX-License-Identifier: MIT
// Host names that code page 437 cannot spell, or that hold what a DOS name cannot: DOS reports
// them with stand-ins, and every service takes that very name back to that very host entry.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "dos_fixture.h"
#include "pc/dos/directory.h"
#include "pc/dos/files.h"
#include "pc/dos/find.h"
#include "pc/dos/state.h"

namespace pc::dos {
namespace {

// Takes a table of awkward host names through search, open, attributes, rename and delete under
// the names DOS reports for them. The fixture makes one file for each row and writes the row's
// label into it, so the text read back tells which entry a DOS name led to. Checks by the real
// host name then show that the same entry was changed.
struct Hostile {
  const char* what;
  std::string host;
  std::string dos;  // the name a search reports
};

const Hostile kHostile[] = {
    {.what = "smiley", .host = "\xE2\x98\xBA.exe", .dos = "{E298BA}.exe"},
    {.what = "line feed glyph", .host = "B\xE2\x97\x99.EXE", .dos = "B{E29799}.EXE"},
    {.what = "note", .host = "\xE2\x99\xAA.exe", .dos = "{E299AA}.exe"},
    {.what = "bullet", .host = "\xE2\x80\xA2.exe", .dos = "{E280A2}.exe"},
    {.what = "screen clear", .host = "Y\xE2\x86\x90[2J.EXE", .dos = "Y{E28690}[2J.EXE"},
    {.what = "title",
     .host = "X\xE2\x86\x90]2;PWNED\xE2\x80\xA2.EXE",
     .dos = "X{E28690}]2;PWNED{E280A2}.EXE"},
    {.what = "house", .host = "\xE2\x8C\x82.exe", .dos = "{E28C82}.exe"},
    {.what = "raw escape", .host = "\x1B[2J.exe", .dos = "{1B}[2J.exe"},
    {.what = "CJK", .host = "\xE6\x97\xA5\xE6\x9C\xAC.exe", .dos = "{E697A5E69CAC}.exe"},
    {.what = "other CJK", .host = "\xE4\xB8\xAD\xE6\x96\x87.exe", .dos = "{E4B8ADE69687}.exe"},
    {.what = "decomposed accent", .host = "cafe\xCC\x81.exe", .dos = "cafe{CC81}.exe"},
    {.what = "invalid UTF-8", .host = "\xFF\xFE.exe", .dos = "{FFFE}.exe"},
    {.what = "question mark", .host = "what?.exe", .dos = "what{3F}.exe"},
    {.what = "star", .host = "star*.exe", .dos = "star{2A}.exe"},
    {.what = "backslash", .host = "back\\slash.exe", .dos = "back{5C}slash.exe"},
    {.what = "literal stand-in", .host = "{E697A5}.exe", .dos = "{7B}E697A5}.exe"},
};

class HostNames : public test::DosTest {
 protected:
  HostNames() {
    SetDta(&dta_);
    for (const Hostile& h : kHostile) MakeFile(h.host, h.what);
  }

  std::vector<std::string> All(const std::string& spec) {
    std::vector<std::string> names;
    for (Status s = FindFirst(spec, 0); s.ok(); s = FindNext()) {
      names.push_back(dta_.long_name);
    }
    return names;
  }

  std::string ReadAll(const std::string& dos_name) {
    uint16_t handle = 0;
    // Equals no label in the table, so a failed open shows up plainly in the comparison.
    if (!Open(dos_name, kAccessRead, handle).ok()) return "(cannot open)";
    uint8_t buffer[64];
    uint16_t count = sizeof buffer;
    Read(handle, buffer, count);
    Close(handle);
    return std::string(reinterpret_cast<char*>(buffer), count);
  }

  FindData dta_{};
};

TEST_F(HostNames, SearchReportsEachOnceWithItsStandIn) {
  std::map<std::string, int> reported;
  for (const std::string& name : All("*.*")) ++reported[name];
  // Checked before the lookups below, because reported[...] would add a missing name and change
  // the size.
  EXPECT_EQ(reported.size(), std::size(kHostile));
  for (const Hostile& h : kHostile) EXPECT_EQ(reported[h.dos], 1) << h.what;
  for (const auto& [name, count] : reported) {
    for (char c : name) {
      // Where char is signed, bytes from 80h up are negative and would wrongly count as below 20h.
      auto b = static_cast<unsigned char>(c);
      EXPECT_FALSE(b < 0x20 || b == 0x7F || c == '?' || c == '*' || c == '\\') << name;
    }
  }
}

TEST_F(HostNames, EveryServiceReachesTheEntryByItsReportedName) {
  for (const Hostile& h : kHostile) {
    SCOPED_TRACE(std::string(h.what) + ": " + h.dos);
    EXPECT_EQ(ReadAll(h.dos), h.what);
    uint16_t attributes = 0xFFFF;
    EXPECT_TRUE(GetAttributes(h.dos, attributes).ok());
    EXPECT_TRUE(SetAttributes(h.dos, kAttrReadOnly).ok());
    // Looked up by the host name, which shows that the attribute landed on the right file.
    EXPECT_FALSE(Mode(h.host) & S_IWUSR);
    // Has to come before the end of the loop body, since Delete refuses a read-only file.
    EXPECT_TRUE(SetAttributes(h.dos, 0).ok());
    ASSERT_TRUE(FindFirst(h.dos, 0).ok());  // a search for the name itself
    EXPECT_EQ(std::string(dta_.long_name), h.dos);
    // Cuts the three extension letters, so "what{3F}.exe" becomes "what{3F}.*"; no other row
    // shares that stem.
    EXPECT_EQ(All(h.dos.substr(0, h.dos.size() - 3) + "*").size(), 1u);

    // Renamed to a name with the same stand-ins, and deleted under that name.
    const std::string renamed_dos = h.dos.substr(0, h.dos.size() - 3) + "OLD";
    // The extension is plain letters in both spellings, so the same cut fits the host name.
    const std::string renamed_host = h.host.substr(0, h.host.size() - 3) + "OLD";
    ASSERT_TRUE(Rename(h.dos, renamed_dos).ok());
    EXPECT_FALSE(Exists(h.host));
    EXPECT_EQ(FileText(renamed_host), h.what);
    EXPECT_EQ(ReadAll(renamed_dos), h.what);
    EXPECT_TRUE(Delete(renamed_dos).ok());
    EXPECT_FALSE(Exists(renamed_host));
  }
}

TEST_F(HostNames, StandInsInSmallLettersAndNewFiles) {
  // Neither the hexadecimal digits nor the extension depend on case.
  EXPECT_EQ(ReadAll("{e697a5e69cac}.EXE"), "CJK");
  uint16_t handle = 0;
  ASSERT_TRUE(Create("{E4B8AD}.NEW", 0, handle).ok());
  Close(handle);
  EXPECT_TRUE(Exists("\xE4\xB8\xAD.NEW"));
  EXPECT_EQ(All("*.NEW"), std::vector<std::string>{"{E4B8AD}.NEW"});
}

TEST_F(HostNames, CurrentDirectoryWithAStandIn) {
  MakeFile("\xE6\x97\xA5\xE2\x98\xBA/inner.dat", "inner");
  std::filesystem::current_path(dir_ / "\xE6\x97\xA5\xE2\x98\xBA");
  // The host directory was changed behind the machine's back, so its stored one is emptied and the
  // call below has to report the new place.
  machine_.dos().working_directory.clear();
  std::string path;
  ASSERT_TRUE(GetCurrentDirectory(0, path).ok());
  EXPECT_TRUE(path.ends_with("\\{E697A5E298BA}")) << path;
  EXPECT_EQ(ReadAll("..\\{E697A5E298BA}\\INNER.DAT"), "inner");
  // The reported path has neither drive nor leading backslash; with "C:\" put in front it must
  // lead back to the same file.
  EXPECT_EQ(ReadAll("C:\\" + path + "\\inner.dat"), "inner");
}

}  // namespace
}  // namespace pc::dos
