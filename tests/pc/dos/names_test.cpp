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

namespace pc::dos {
namespace {

using test::CriticalRecorder;

// Host files that the name tests look up by DOS name. gtest builds a new fixture object for each
// test, so a test may truncate, rename or move these files without upsetting the next. The
// spellings matter: nearly every expectation compares the host's exact letter case with what the
// DOS side passed in.
class Names : public test::DosTest {
 protected:
  Names() {
    MakeFile("prog.exe", "MZ");
    MakeFile("Mixed.Txt");
    // Three files whose names differ only in case, so the host file system must tell case apart.
    // Each has its own content, and together they let a lookup show which variant it picked.
    MakeFile("CASE.TXT", "upper");
    MakeFile("case.txt", "lower");
    MakeFile("Case.txt", "title");
    MakeFile("sub/inner.dat", "inner");
    MakeFile("a very long host name.text", "long");
    MakeFile("\xC3\xA9t\xC3\xA9.txt", "summer");  // été.txt in UTF-8
  }

  // The host path relative to the temporary directory.
  std::string Relative(const std::string& host_path) const {
    // The rfind from position 0 is a starts-with test. A path outside the temporary directory
    // comes back whole, so a wrong resolution shows its full path in the failure message instead
    // of a misleading cut one.
    std::string base = dir_.string() + "/";
    return host_path.rfind(base, 0) == 0 ? host_path.substr(base.size()) : host_path;
  }
};

TEST_F(Names, MapOntoHostEntries) {
  std::string here = DosDir();
  // The last component of the current directory, needed for the row that climbs out with ".." and
  // comes back in by name. `here` itself serves the row that gives a full path from the drive
  // letter on.
  std::string last = here.substr(here.rfind('\\') + 1);
  struct Case {
    // A std::string rather than a char pointer, since one row holds a NUL: "PROG.EXE", the NUL and
    // "JUNK" make 8 + 1 + 4 = 13 bytes, and without that length the string would end at the NUL
    // and repeat the plain row. The rows also use DOS forms of host characters: {20} for a space,
    // and byte 90h for É, which has to match the host's lower-case é.
    std::string dos;
    NameFault fault;
    std::string host;  // relative to the temporary directory
    // False together with kNone means a name that is free to be created: its directory was found,
    // and `host` tells where the new entry would go.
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
      {std::string(kMaxDosName + 1, 'A'), NameFault::kBadPath, "", false},
      {"SUB\\", NameFault::kBadName, "", false},
      {"C:", NameFault::kBadName, "", false},
      {"", NameFault::kBadName, "", false},
      {"*.EXE", NameFault::kBadName, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("DOS name \"" + c.dos + "\"");
    DosPath p = ResolveDosName(c.dos);
    EXPECT_EQ(p.fault, c.fault);
    // With a fault there is no host path to compare, so `host` and `exists` are mere fillers in
    // those rows.
    if (c.fault != NameFault::kNone) continue;
    EXPECT_EQ(Relative(p.path), c.host);
    EXPECT_EQ(p.exists, c.exists);
  }
  // Both floppy letters give the same kNoDisk fault, so the drive field is what tells them apart.
  EXPECT_EQ(ResolveDosName("A:X").drive, kDriveA);
  EXPECT_EQ(ResolveDosName("B:X").drive, kDriveB);
}

TEST_F(Names, ExactSpellingCostsNoDirectoryReading) {
  // With every directory reading failing, the exact spelling is still found; any other needs it.
  hostfs::FsFault no_listing(hostfs::FsOp::kList, EIO);
  // Succeeds although listing fails, so the name as given must be tried on the host before any
  // directory is read. The next line shows the same for a name with a directory in it.
  EXPECT_EQ(ResolveDosName("prog.exe").fault, NameFault::kNone);
  EXPECT_EQ(ResolveDosName("sub/inner.dat").fault, NameFault::kNone);
  // Only prog.exe exists, so this spelling can be matched only by listing the directory. The
  // listing's failure has to come out as a host error with its errno; reporting the name as new
  // would let a caller create a second file beside prog.exe.
  DosPath p = ResolveDosName("PROG.EXE");
  EXPECT_EQ(p.fault, NameFault::kHostError);
  EXPECT_EQ(p.host_error, EIO);
}

TEST_F(Names, OpenMatchesEachComponentWithoutRegardToCase) {
  for (const char* name :
       {"sub\\inner.dat", "SUB\\INNER.DAT", "Sub/Inner.Dat", ".\\SUB\\INNER.DAT"}) {
    SCOPED_TRACE(name);
    uint16_t handle = 0;
    ASSERT_TRUE(Open(name, kAccessRead, handle).ok());
    uint8_t text[8];
    uint16_t count = 0;
    EXPECT_TRUE(Read(handle, text, count).ok());
    // The file holds 5 bytes and the buffer 8, so the read succeeds with a short count. The bytes
    // carry no terminating NUL, hence the string is built from `count`.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(text), count), "inner");
    EXPECT_TRUE(Close(handle).ok());
  }
}

TEST_F(Names, CreateKeepsTheNameAsGivenAndReplacesAVariant) {
  uint16_t handle = 0;
  // No variant of this name exists, so the host entry takes the mixed case unchanged.
  ASSERT_TRUE(Create("NewFile.Dat", 0, handle).ok());
  EXPECT_TRUE(Close(handle).ok());
  EXPECT_TRUE(Exists("NewFile.Dat"));
  // An existing file in another case is the one created anew.
  ASSERT_TRUE(Create("PROG.EXE", 0, handle).ok());
  EXPECT_TRUE(Close(handle).ok());
  // The host entry keeps its old lower-case name, and its "MZ" is gone: create emptied the file it
  // matched rather than adding a second one.
  EXPECT_FALSE(Exists("PROG.EXE"));
  EXPECT_EQ(FileText("prog.exe"), "");
}

TEST_F(Names, CurrentDriveAndDirectory) {
  // Drives count from 0 here, so 2 is C:. GetCurrentDirectory below counts from 1 and takes 0 for
  // the current drive, so C: is 3 there.
  EXPECT_EQ(GetCurrentDrive(), 2);
  std::string expected = DosDir().substr(3);  // without "C:\"
  // Starts with text that is no valid answer, so the first comparison proves that the call
  // replaced it.
  std::string path = "junk";
  EXPECT_TRUE(GetCurrentDirectory(0, path).ok());
  EXPECT_EQ(path, expected);
  EXPECT_TRUE(GetCurrentDirectory(3, path).ok());
  EXPECT_EQ(path, expected);
  // Drive 1 is A:, which has no disk, yet the call succeeds with an empty path, meaning the root.
  // `path` still held the directory of C:, so the empty result also shows that it was overwritten.
  EXPECT_TRUE(GetCurrentDirectory(1, path).ok());
  EXPECT_EQ(path, "");
  // 4 is D:, a drive that does not exist, and 27 is one past Z:, so both a missing letter and a
  // number beyond the alphabet are refused.
  EXPECT_EQ(GetCurrentDirectory(4, path).error(), Error::kInvalidDrive);
  EXPECT_EQ(GetCurrentDirectory(27, path).error(), Error::kInvalidDrive);
}

// Each way a name can fail, as the DOS functions report it.
TEST_F(Names, FailuresGiveDosErrorCodes) {
  // Must come before the table: the DOS calls run while the array is being initialised, and the
  // floppy row reaches this handler. Its answer, kCritFail, is what turns that open into
  // kFailOnCriticalError.
  SetInterruptVector(kIntCriticalError, CriticalRecorder::Handler);
  CriticalRecorder::Reset(kCritFail);
  // Shared by all the rows. Every open and create is expected to fail, so there is no handle to
  // close afterwards.
  uint16_t handle = 0, attributes = 0;
  struct Case {
    const char* what;
    // Holds the result of a call made when the table was built, in row order. The loop below only
    // compares, so its trace names the row but the call itself is already over.
    Status status;
    Error expected;
  } cases[] = {
      {"open missing file", Open("NOSUCH.EXE", 0, handle), Error::kFileNotFound},
      {"open in missing dir", Open("NODIR\\X.EXE", 0, handle), Error::kPathNotFound},
      {"open through a file", Open("PROG.EXE\\X", 0, handle), Error::kPathNotFound},
      {"open invalid drive", Open("Q:X.EXE", 0, handle), Error::kInvalidDrive},
      {"open floppy", Open("A:X.EXE", 0, handle), Error::kFailOnCriticalError},
      {"open wildcard", Open("*.EXE", 0, handle), Error::kFileNotFound},
      {"open directory", Open("SUB", 0, handle), Error::kAccessDenied},
      {"open too long", Open(std::string(300, 'X'), 0, handle), Error::kPathNotFound},
      {"open above root", Open("\\..\\X", 0, handle), Error::kPathNotFound},
      {"open bad access", Open("PROG.EXE", 3, handle), Error::kInvalidAccess},
      {"create in missing dir", Create("NODIR\\X", 0, handle), Error::kPathNotFound},
      {"create directory name", Create("SUB", 0, handle), Error::kAccessDenied},
      {"create volume label", Create("LABEL", kAttrVolume, handle), Error::kAccessDenied},
      {"create ends in separator", Create("SUB\\", 0, handle), Error::kPathNotFound},
      {"attributes missing file", GetAttributes("NOSUCH", attributes), Error::kFileNotFound},
      {"attributes missing dir", GetAttributes("NODIR\\X", attributes), Error::kPathNotFound},
      {"delete missing file", Delete("NOSUCH"), Error::kFileNotFound},
      {"delete directory", Delete("SUB"), Error::kAccessDenied},
      {"delete wildcard", Delete("*.*"), Error::kFileNotFound},
      {"rename missing", Rename("NOSUCH", "OTHER"), Error::kFileNotFound},
      {"rename onto existing", Rename("PROG.EXE", "MIXED.TXT"), Error::kAccessDenied},
      {"rename to other drive", Rename("PROG.EXE", "D:PROG.EXE"), Error::kNotSameDevice},
      {"rename to floppy", Rename("PROG.EXE", "A:PROG.EXE"), Error::kNotSameDevice},
      {"rename into missing dir", Rename("PROG.EXE", "NODIR\\P.EXE"), Error::kPathNotFound},
      {"set directory bit", SetAttributes("PROG.EXE", kAttrDirectory), Error::kAccessDenied},
      {"set volume bit", SetAttributes("PROG.EXE", kAttrVolume), Error::kAccessDenied},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // DOS functions signal failure through the carry flag, so it is checked apart from the code.
    EXPECT_TRUE(c.status.carry);
    EXPECT_EQ(c.status.error(), c.expected);
  }
  // The rename to A: adds no call, because differing drives are refused before the floppy is
  // touched.
  EXPECT_EQ(CriticalRecorder::calls.size(), 1u);  // the floppy drive only
}

// The steps build on each other: each rename starts from the name the previous one left behind.
TEST_F(Names, RenameMovesAndChangesCase) {
  // Renaming a file to its own exact name succeeds and leaves it in place, although a target that
  // exists as another file is refused with kAccessDenied.
  EXPECT_TRUE(Rename("prog.exe", "prog.exe").ok());
  EXPECT_TRUE(Exists("prog.exe"));
  // The new name is spelt as given, also when only its case changes.
  EXPECT_TRUE(Rename("PROG.EXE", "PROG.EXE").ok());
  // The old name matched prog.exe without regard to case, while the new one was taken literally.
  // Checking both spellings shows that the entry was renamed, not copied or left alone.
  EXPECT_TRUE(Exists("PROG.EXE"));
  EXPECT_FALSE(Exists("prog.exe"));
  EXPECT_TRUE(Rename("PROG.EXE", "SUB\\Moved.Exe").ok());
  // The directory part SUB was matched to the host's sub, but the last component kept its given
  // case. The "MZ" shows that the content moved along.
  EXPECT_EQ(FileText("sub/Moved.Exe"), "MZ");
  // A directory can be renamed too, and the file moved into it is then found under the new name.
  EXPECT_TRUE(Rename("SUB", "Other").ok());
  EXPECT_TRUE(Exists("Other/Moved.Exe"));
}

}  // namespace
}  // namespace pc::dos
