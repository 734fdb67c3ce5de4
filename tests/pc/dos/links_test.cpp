// SPDX-License-Identifier: MIT
// Symbolic links, which DOS does not have: read through, never changed through.
#include <gtest/gtest.h>
#include <sys/xattr.h>

#include <filesystem>
#include <string>

#include "dos_fixture.h"
#include "pc/dos/directory.h"
#include "pc/dos/files.h"
#include "pc/dos/links.h"

namespace pc::dos {
namespace {

using Links = test::DosTest;

bool HasRecord(const std::string& path) {
  return ::getxattr(path.c_str(), "user.DOSATTRIB", nullptr, 0) >= 0;
}

// PROG.EXE is a link to a read-only file of someone else's: its attributes can be read, but no
// attribute call and no create changes that file.
TEST_F(Links, NothingIsChangedThroughALink) {
  MakeFile("ELSEWHERE/REAL.EXE", "someone else's program");
  std::filesystem::permissions("ELSEWHERE/REAL.EXE", std::filesystem::perms(0444));
  std::filesystem::create_symlink("ELSEWHERE/REAL.EXE", "PROG.EXE");
  std::filesystem::create_symlink("ELSEWHERE/MISSING.EXE", "DANGLING.EXE");

  uint16_t attributes = 0;
  ASSERT_TRUE(GetAttributes("PROG.EXE", attributes).ok());
  EXPECT_EQ(attributes & kAttrReadOnly, kAttrReadOnly);
  EntryLinks links;
  ASSERT_TRUE(GetEntryLinks("prog.exe", links).ok());
  EXPECT_TRUE(links.symbolic);
  ASSERT_TRUE(GetEntryLinks("ELSEWHERE\\REAL.EXE", links).ok());
  EXPECT_FALSE(links.symbolic);

  for (uint16_t set : {uint16_t{0}, kAttrHidden, kAttrReadOnly}) {
    SCOPED_TRACE(set);
    EXPECT_EQ(SetAttributes("PROG.EXE", set).error(), Error::kAccessDenied);
  }
  std::filesystem::permissions("ELSEWHERE/REAL.EXE", std::filesystem::perms(0644));
  uint16_t handle = 0;
  EXPECT_EQ(Create("PROG.EXE", 0, handle).error(), Error::kAccessDenied);
  EXPECT_EQ(Create("DANGLING.EXE", 0, handle).error(), Error::kAccessDenied);
  EXPECT_EQ(CreateNew("DANGLING.EXE", 0, handle).error(), Error::kFileExists);

  EXPECT_EQ(FileText("ELSEWHERE/REAL.EXE"), "someone else's program");
  EXPECT_EQ(Mode("ELSEWHERE/REAL.EXE") & 0777, 0644u);
  EXPECT_FALSE(HasRecord("ELSEWHERE/REAL.EXE"));
  EXPECT_FALSE(Exists("ELSEWHERE/MISSING.EXE"));
  EXPECT_TRUE(std::filesystem::is_symlink("PROG.EXE"));
}

// A second name of a file counts among its links; a copy does not.
TEST_F(Links, HardLinksAreCounted) {
  MakeFile("PROG.EXE", "program");
  MakeFile("COPY.EXE", "program");
  std::filesystem::create_hard_link("PROG.EXE", "SAME.EXE");
  EntryLinks links;
  ASSERT_TRUE(GetEntryLinks("prog.exe", links).ok());
  EXPECT_EQ(links.hard_links, 2u);
  EXPECT_FALSE(links.symbolic);
  ASSERT_TRUE(GetEntryLinks("COPY.EXE", links).ok());
  EXPECT_EQ(links.hard_links, 1u);
  EXPECT_EQ(GetEntryLinks("NONE.EXE", links).error(), Error::kFileNotFound);
}

}  // namespace
}  // namespace pc::dos
