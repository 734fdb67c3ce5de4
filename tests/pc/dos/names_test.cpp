// SPDX-License-Identifier: MIT
// DOS names on the host: drive letters, separators, "." and "..", letter case, long and non-ASCII
// host names, and the names a DOS program must be refused.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "dos_fixture.h"
#include "pc/dos/directory.h"
#include "pc/dos/dos_paths.h"
#include "pc/dos/files.h"
#include "pc/dos/interrupts.h"
#include "pc/hostfs/fs_faults.h"

namespace pcdos {
namespace {

using pc::dos::Error;
using pc::dos::NameFault;

class Names : public DosTest {
 protected:
  Names() {
    MakeFile("prog.exe", "MZ");
    MakeFile("Mixed.Txt");
    MakeFile("CASE.TXT", "upper");
    MakeFile("case.txt", "lower");
    MakeFile("Case.txt", "title");
    MakeFile("sub/inner.dat", "inner");
    MakeFile("a very long host name.text", "long");
    MakeFile("\xC3\xA9t\xC3\xA9.txt", "summer");  // été.txt in UTF-8
  }

  // The host path relative to the temporary directory.
  std::string Relative(const std::string& host_path) const {
    std::string base = dir_.string() + "/";
    return host_path.rfind(base, 0) == 0 ? host_path.substr(base.size()) : host_path;
  }
};

TEST_F(Names, MapOntoHostEntries) {
  std::string here = DosDir();
  std::string last = here.substr(here.rfind('\\') + 1);
  struct Case {
    std::string dos;
    NameFault fault;
    std::string host;  // relative to the temporary directory
    bool exists;
  } cases[] = {
      {"prog.exe", NameFault::kNone, "prog.exe", true},
      {"PROG.EXE", NameFault::kNone, "prog.exe", true},
      {"Prog.Exe", NameFault::kNone, "prog.exe", true},
      {"MIXED.TXT", NameFault::kNone, "Mixed.Txt", true},
      // Case variants: the exact spelling wins, else the first in byte order.
      {"CASE.TXT", NameFault::kNone, "CASE.TXT", true},
      {"case.txt", NameFault::kNone, "case.txt", true},
      {"Case.txt", NameFault::kNone, "Case.txt", true},
      {"cAsE.tXt", NameFault::kNone, "CASE.TXT", true},
      {"SUB\\INNER.DAT", NameFault::kNone, "sub/inner.dat", true},
      {"sub/Inner.Dat", NameFault::kNone, "sub/inner.dat", true},
      {"SUB\\..\\PROG.EXE", NameFault::kNone, "prog.exe", true},
      {".\\SUB\\.\\INNER.DAT", NameFault::kNone, "sub/inner.dat", true},
      {"..\\" + last + "\\PROG.EXE", NameFault::kNone, "prog.exe", true},
      {"C:PROG.EXE", NameFault::kNone, "prog.exe", true},
      {"c:prog.exe", NameFault::kNone, "prog.exe", true},
      {here + "\\SUB\\INNER.DAT", NameFault::kNone, "sub/inner.dat", true},
      {dir_.string() + "/sub/inner.dat", NameFault::kNone, "sub/inner.dat", true},
      {"A{20}VERY{20}LONG{20}HOST{20}NAME.TEXT", NameFault::kNone, "a very long host name.text",
       true},
      {"\x90T\x90.TXT", NameFault::kNone, "\xC3\xA9t\xC3\xA9.txt", true},  // ÉTÉ.TXT
      {std::string("PROG.EXE\0JUNK", 13), NameFault::kNone, "prog.exe", true},
      // A new name keeps its spelling.
      {"NewFile.Dat", NameFault::kNone, "NewFile.Dat", false},
      {"SUB\\New.Dat", NameFault::kNone, "sub/New.Dat", false},
      // Names that reach nothing.
      {"A:PROG.EXE", NameFault::kNoDisk, "", false},
      {"b:\\x", NameFault::kNoDisk, "", false},
      {"D:PROG.EXE", NameFault::kInvalidDrive, "", false},
      {"z:x", NameFault::kInvalidDrive, "", false},
      {"1:X", NameFault::kInvalidDrive, "", false},
      {"NOSUCH\\X", NameFault::kBadPath, "", false},
      {"PROG.EXE\\X", NameFault::kBadPath, "", false},
      {"SUB\\\\INNER.DAT", NameFault::kBadPath, "", false},
      {"S?B\\INNER.DAT", NameFault::kBadPath, "", false},
      {"\\..\\X", NameFault::kBadPath, "", false},
      {std::string(pc::dos::kMaxDosName + 1, 'A'), NameFault::kBadPath, "", false},
      {"SUB\\", NameFault::kBadName, "", false},
      {"C:", NameFault::kBadName, "", false},
      {"", NameFault::kBadName, "", false},
      {"*.EXE", NameFault::kBadName, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("DOS name \"" + c.dos + "\"");
    pc::dos::DosPath p = pc::dos::ResolveDosName(c.dos);
    EXPECT_EQ(p.fault, c.fault);
    if (c.fault != NameFault::kNone) continue;
    EXPECT_EQ(Relative(p.path), c.host);
    EXPECT_EQ(p.exists, c.exists);
  }
  EXPECT_EQ(pc::dos::ResolveDosName("A:X").drive, pc::dos::kDriveA);
  EXPECT_EQ(pc::dos::ResolveDosName("B:X").drive, pc::dos::kDriveB);
}

TEST_F(Names, ExactSpellingCostsNoDirectoryReading) {
  // With every directory reading failing, the exact spelling is still found; any other needs it.
  pc::hostfs::FsFault no_listing(pc::hostfs::FsOp::kList, EIO);
  EXPECT_EQ(pc::dos::ResolveDosName("prog.exe").fault, NameFault::kNone);
  EXPECT_EQ(pc::dos::ResolveDosName("sub/inner.dat").fault, NameFault::kNone);
  pc::dos::DosPath p = pc::dos::ResolveDosName("PROG.EXE");
  EXPECT_EQ(p.fault, NameFault::kHostError);
  EXPECT_EQ(p.host_error, EIO);
}

TEST_F(Names, OpenMatchesEachComponentWithoutRegardToCase) {
  for (const char* name :
       {"sub\\inner.dat", "SUB\\INNER.DAT", "Sub/Inner.Dat", ".\\SUB\\INNER.DAT"}) {
    SCOPED_TRACE(name);
    uint16_t handle = 0;
    ASSERT_TRUE(pc::dos::Open(name, pc::dos::kAccessRead, handle).ok());
    uint8_t text[8];
    uint16_t count = 0;
    EXPECT_TRUE(pc::dos::Read(handle, text, count).ok());
    EXPECT_EQ(std::string(reinterpret_cast<char*>(text), count), "inner");
    EXPECT_TRUE(pc::dos::Close(handle).ok());
  }
}

TEST_F(Names, CreateKeepsTheNameAsGivenAndReplacesAVariant) {
  uint16_t handle = 0;
  ASSERT_TRUE(pc::dos::Create("NewFile.Dat", 0, handle).ok());
  EXPECT_TRUE(pc::dos::Close(handle).ok());
  EXPECT_TRUE(Exists("NewFile.Dat"));
  // An existing file in another case is the one created anew.
  ASSERT_TRUE(pc::dos::Create("PROG.EXE", 0, handle).ok());
  EXPECT_TRUE(pc::dos::Close(handle).ok());
  EXPECT_FALSE(Exists("PROG.EXE"));
  EXPECT_EQ(FileText("prog.exe"), "");
}

TEST_F(Names, CurrentDriveAndDirectory) {
  EXPECT_EQ(pc::dos::GetCurrentDrive(), 2);
  std::string expected = DosDir().substr(3);  // without "C:\"
  std::string path = "junk";
  EXPECT_TRUE(pc::dos::GetCurrentDirectory(0, path).ok());
  EXPECT_EQ(path, expected);
  EXPECT_TRUE(pc::dos::GetCurrentDirectory(3, path).ok());
  EXPECT_EQ(path, expected);
  EXPECT_TRUE(pc::dos::GetCurrentDirectory(1, path).ok());
  EXPECT_EQ(path, "");
  EXPECT_EQ(pc::dos::GetCurrentDirectory(4, path).error(), Error::kInvalidDrive);
  EXPECT_EQ(pc::dos::GetCurrentDirectory(27, path).error(), Error::kInvalidDrive);
}

// Each way a name can fail, as the DOS functions report it.
TEST_F(Names, FailuresGiveDosErrorCodes) {
  pc::dos::SetInterruptVector(pc::kIntCriticalError, CriticalRecorder::Handler);
  CriticalRecorder::Reset(pc::dos::kCritFail);
  uint16_t handle = 0, attributes = 0;
  struct Case {
    const char* what;
    pc::dos::Status status;
    Error expected;
  } cases[] = {
      {"open missing file", pc::dos::Open("NOSUCH.EXE", 0, handle), Error::kFileNotFound},
      {"open in missing dir", pc::dos::Open("NODIR\\X.EXE", 0, handle), Error::kPathNotFound},
      {"open through a file", pc::dos::Open("PROG.EXE\\X", 0, handle), Error::kPathNotFound},
      {"open invalid drive", pc::dos::Open("Q:X.EXE", 0, handle), Error::kInvalidDrive},
      {"open floppy", pc::dos::Open("A:X.EXE", 0, handle), Error::kFailOnCriticalError},
      {"open wildcard", pc::dos::Open("*.EXE", 0, handle), Error::kFileNotFound},
      {"open directory", pc::dos::Open("SUB", 0, handle), Error::kAccessDenied},
      {"open too long", pc::dos::Open(std::string(300, 'X'), 0, handle), Error::kPathNotFound},
      {"open above root", pc::dos::Open("\\..\\X", 0, handle), Error::kPathNotFound},
      {"open bad access", pc::dos::Open("PROG.EXE", 3, handle), Error::kInvalidAccess},
      {"create in missing dir", pc::dos::Create("NODIR\\X", 0, handle), Error::kPathNotFound},
      {"create directory name", pc::dos::Create("SUB", 0, handle), Error::kAccessDenied},
      {"create volume label", pc::dos::Create("LABEL", pc::dos::kAttrVolume, handle),
       Error::kAccessDenied},
      {"create ends in separator", pc::dos::Create("SUB\\", 0, handle), Error::kPathNotFound},
      {"attributes missing file", pc::dos::GetAttributes("NOSUCH", attributes),
       Error::kFileNotFound},
      {"attributes missing dir", pc::dos::GetAttributes("NODIR\\X", attributes),
       Error::kPathNotFound},
      {"delete missing file", pc::dos::Delete("NOSUCH"), Error::kFileNotFound},
      {"delete directory", pc::dos::Delete("SUB"), Error::kAccessDenied},
      {"delete wildcard", pc::dos::Delete("*.*"), Error::kFileNotFound},
      {"rename missing", pc::dos::Rename("NOSUCH", "OTHER"), Error::kFileNotFound},
      {"rename onto existing", pc::dos::Rename("PROG.EXE", "MIXED.TXT"), Error::kAccessDenied},
      {"rename to other drive", pc::dos::Rename("PROG.EXE", "D:PROG.EXE"), Error::kNotSameDevice},
      {"rename to floppy", pc::dos::Rename("PROG.EXE", "A:PROG.EXE"), Error::kNotSameDevice},
      {"rename into missing dir", pc::dos::Rename("PROG.EXE", "NODIR\\P.EXE"),
       Error::kPathNotFound},
      {"set directory bit", pc::dos::SetAttributes("PROG.EXE", pc::dos::kAttrDirectory),
       Error::kAccessDenied},
      {"set volume bit", pc::dos::SetAttributes("PROG.EXE", pc::dos::kAttrVolume),
       Error::kAccessDenied},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_TRUE(c.status.carry);
    EXPECT_EQ(c.status.error(), c.expected);
  }
  EXPECT_EQ(CriticalRecorder::calls.size(), 1u);  // the floppy drive only
}

TEST_F(Names, RenameMovesAndChangesCase) {
  EXPECT_TRUE(pc::dos::Rename("prog.exe", "prog.exe").ok());
  EXPECT_TRUE(Exists("prog.exe"));
  // The new name is spelt as given, also when only its case changes.
  EXPECT_TRUE(pc::dos::Rename("PROG.EXE", "PROG.EXE").ok());
  EXPECT_TRUE(Exists("PROG.EXE"));
  EXPECT_FALSE(Exists("prog.exe"));
  EXPECT_TRUE(pc::dos::Rename("PROG.EXE", "SUB\\Moved.Exe").ok());
  EXPECT_EQ(FileText("sub/Moved.Exe"), "MZ");
  EXPECT_TRUE(pc::dos::Rename("SUB", "Other").ok());
  EXPECT_TRUE(Exists("Other/Moved.Exe"));
}

}  // namespace
}  // namespace pcdos
