// SPDX-License-Identifier: MIT
// Create-new (5Bh) and the removal of a claimed file only while its name still holds it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "dos_fixture.h"
#include "pc/dos/claimed_file.h"
#include "pc/dos/files.h"

namespace pc::dos {
namespace {

using CreateNewTest = test::DosTest;

// Checks that CreateNew refuses a name already in use, whatever its case, and leaves the file
// there untouched. DeleteIfSame is then tested by identity: it takes a name and a FileIdentity
// recorded earlier, and deletes only if the two still match. The order is create, identify while
// the handle is open, close, then delete.
TEST_F(CreateNewTest, MakesAFileOnlyUnderAFreeName) {
  MakeFile("TAKEN.EXE", "a user's file");
  MakeFile("small.exe", "another");
  std::filesystem::create_directory("DIR.EXE");
  struct Case {
    std::string name;
    Error error;
  };
  for (const Case& c :
       {Case{"TAKEN.EXE", Error::kFileExists}, Case{"taken.exe", Error::kFileExists},
        Case{"SMALL.EXE", Error::kFileExists}, Case{"DIR.EXE", Error::kFileExists},
        Case{"NOWHERE\\NEW.EXE", Error::kPathNotFound}}) {
    SCOPED_TRACE(c.name);
    uint16_t handle = 0;
    EXPECT_EQ(CreateNew(c.name, 0, handle).error(), c.error);
  }
  // Unchanged text shows that the refused calls did not truncate the files.
  EXPECT_EQ(FileText("TAKEN.EXE"), "a user's file");
  EXPECT_EQ(FileText("small.exe"), "another");

  uint16_t handle = 0;
  ASSERT_TRUE(CreateNew("$NewTmp$.EXE", 0, handle).ok());
  uint16_t count = 0;
  const std::string text = "written";
  EXPECT_TRUE(
      Write(handle, {reinterpret_cast<const uint8_t*>(text.data()), text.size()}, count).ok());
  EXPECT_TRUE(Close(handle).ok());
  EXPECT_EQ(FileText("$NewTmp$.EXE"), "written");
  EXPECT_EQ(CreateNew("$NEWTMP$.EXE", 0, handle).error(), Error::kFileExists);
}

TEST_F(CreateNewTest, ClaimedFileIsDeletedOnlyWhileTheNameHoldsIt) {
  uint16_t handle = 0;
  ASSERT_TRUE(CreateNew("CLAIMED.EXE", 0, handle).ok());
  FileIdentity claimed;
  // Taken from the open handle, so it belongs to the file just made, whatever holds the name
  // later.
  ASSERT_TRUE(IdentifyOpenFile(handle, claimed).ok());
  ASSERT_TRUE(Close(handle).ok());
  FileIdentity by_name;
  ASSERT_TRUE(IdentifyFile("claimed.exe", by_name).ok());
  EXPECT_EQ(by_name, claimed);

  // Someone else's file now holds the name: it stays.
  MakeFile("OTHER.EXE", "someone else's");
  // rename replaces the claimed file, so the name now leads to a file with another identity.
  std::filesystem::rename("OTHER.EXE", "CLAIMED.EXE");
  EXPECT_EQ(DeleteIfSame("CLAIMED.EXE", claimed).error(), Error::kAccessDenied);
  EXPECT_EQ(FileText("CLAIMED.EXE"), "someone else's");

  // With the new holder's identity the same call succeeds, so the refusal came from the mismatch
  // alone.
  ASSERT_TRUE(IdentifyFile("CLAIMED.EXE", claimed).ok());
  EXPECT_TRUE(DeleteIfSame("CLAIMED.EXE", claimed).ok());
  EXPECT_FALSE(Exists("CLAIMED.EXE"));
  EXPECT_EQ(DeleteIfSame("CLAIMED.EXE", claimed).error(), Error::kFileNotFound);
}

}  // namespace
}  // namespace pc::dos
