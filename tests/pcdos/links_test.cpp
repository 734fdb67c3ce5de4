// Symbolic links, which DOS does not have: read through, never changed through.
#include <gtest/gtest.h>
#include <sys/xattr.h>

#include <filesystem>
#include <string>

#include "dos_fixture.h"
#include "pc/dos/directory.h"
#include "pc/dos/files.h"
#include "pc/dos/links.h"

namespace pcdos {
namespace {

using namespace pc::dos;

using Links = DosTest;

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
  bool link = false;
  ASSERT_TRUE(IsSymbolicLink("prog.exe", link).ok());
  EXPECT_TRUE(link);
  ASSERT_TRUE(IsSymbolicLink("ELSEWHERE\\REAL.EXE", link).ok());
  EXPECT_FALSE(link);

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

}  // namespace
}  // namespace pcdos
