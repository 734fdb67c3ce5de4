// SPDX-License-Identifier: MIT
// Directory searches: DOS's wildcard rules, the attribute filter, "." and "..", long host names,
// and find-next going on from the record.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "dos_fixture.h"
#include "pc/dos/directory.h"
#include "pc/dos/dos_paths.h"
#include "pc/dos/files.h"
#include "pc/dos/find.h"
#include "pc/dos/interrupts.h"
#include "pc/dos/pattern.h"
#include "pc/hostfs/dos_attributes.h"
#include "pc/hostfs/fs_faults.h"

namespace pc::dos {
namespace {

using test::CriticalRecorder;

// Pins down which names a search reports, in what form, and with which errors. Pattern matching is
// tested alone first; the other tests build a host directory, call FindFirst and go on with
// FindNext. FindNext is given no record: it works on the transfer area last set with SetDta, which
// the Searches constructor points at its own member. A result has to be read from there before the
// next call overwrites it.
TEST(Wildcards, MatchAsDosMatches) {
  // The cases divide a name at its last dot, ARCHIVE.TAR.GZ into ARCHIVE.TAR and GZ, and match the
  // two parts separately. A pattern without a dot therefore wants a name without an extension: *
  // takes README but not PROG.EXE.
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  } cases[] = {
      {"*.*", "PROG.EXE", true},
      {"*.*", "README", true},
      {"*.*", ".", true},
      {"*.*", "..", true},
      {"*.EXE", "PROG.EXE", true},
      {"*.EXE", "prog.exe", true},
      {"*.EXE", "PROG.COM", false},
      {"*.EXE", "PROG.EXEC", false},
      {"*", "README", true},
      {"*", "PROG.EXE", false},
      {"*.", "README", true},
      {"*.", "PROG.EXE", false},
      {"P*.E*", "PROG.EXE", true},
      {"P*X.EXE", "PROG.EXE", true},  // after * is not looked at
      {"P*X.EXE", "PAGE.EXE", true},
      {"Q*.EXE", "PROG.EXE", false},
      {"?.EXE", "A.EXE", true},
      {"?.EXE", "AB.EXE", false},
      {"??.EXE", "A.EXE", true},
      {"A?B.EXE", "A.EXE", false},  // ? is none only at the end
      {"PROG.?", "PROG.E", true},
      {"PROG.?", "PROG", true},
      {"PROG.???", "PROG.EX", true},
      {"PROG", "PROG.EXE", false},
      {"PROG.EXE", "Prog.Exe", true},
      {"\x90T\x90.*", "\x82t\x82.txt", true},  // ÉTÉ, été
      {"*.GZ", "ARCHIVE.TAR.GZ", true},
      {"ARCHIVE.TAR.*", "archive.tar.gz", true},
      {"A VERY LONG*.*", "a very long host name.text", true},
      {"A VERY LONG*", "a very long host name.text", false},
      {"*.EXE", ".exe", true},
      {".", ".", true},
      {"..", "..", true},
      {".", "..", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MatchesDosPattern(c.pattern, c.name), c.match)
        << "pattern \"" << c.pattern << "\", name \"" << c.name << "\"";
  }
}

class Searches : public test::DosTest {
 protected:
  // The machine belongs to the base class and so exists before this body runs, as SetDta needs.
  Searches() { SetDta(&dta_); }

  // Every name a search reports, in the order it reports them.
  std::vector<std::string> All(const std::string& spec, uint16_t attributes) {
    std::vector<std::string> names;
    Status s = FindFirst(spec, attributes);
    while (s.ok()) {
      // Copied now, because FindNext writes the next entry into the same record.
      names.push_back(dta_.long_name);
      s = FindNext();
    }
    // Any failure ends the loop, so this check keeps a search that broke off from passing as a
    // short list.
    EXPECT_EQ(s.error(), Error::kNoMoreFiles) << spec;
    return names;
  }

  // The host lists a directory in no fixed order, so lists are compared sorted.
  static std::vector<std::string> Sorted(std::vector<std::string> v) {
    std::sort(v.begin(), v.end());
    return v;
  }

  FindData dta_{};
};

TEST_F(Searches, DotEntriesComeFirstInASubdirectoryOnly) {
  MakeFile("dir/one.txt");
  // Also makes the directory "inner"; two.txt inside it must not turn up, as a search does not
  // descend.
  MakeFile("dir/inner/two.txt");
  std::vector<std::string> names = All("DIR\\*.*", kAttrDirectory);
  ASSERT_EQ(names.size(), 4u);
  EXPECT_EQ(names[0], ".");
  EXPECT_EQ(names[1], "..");
  // Only the dot entries have a promised place; the two others may come either way round.
  EXPECT_EQ(Sorted({names[2], names[3]}), (std::vector<std::string>{"inner", "one.txt"}));
  EXPECT_EQ(All("DIR\\*.*", 0), std::vector<std::string>{"one.txt"});
  // The directory bit lets the dot entries through the filter, but they do not match *.TXT.
  EXPECT_EQ(All("DIR\\*.TXT", kAttrDirectory), std::vector<std::string>{"one.txt"});
  // The root has no such entries.
  Status s = FindFirst("C:\\*.*", 0x3F);
  while (s.ok()) {
    EXPECT_STRNE(dta_.long_name, ".");
    EXPECT_STRNE(dta_.long_name, "..");
    s = FindNext();
  }
}

TEST_F(Searches, RecordHoldsTheEntry) {
  // A size above 65535 shows that the record keeps more than 16 bits of it.
  MakeFile("Data.Bin", std::string(70000, 'x'));
  ASSERT_TRUE(FindFirst("*.BIN", 0).ok());
  EXPECT_STREQ(dta_.record.name, "Data.Bin");
  EXPECT_STREQ(dta_.long_name, "Data.Bin");
  EXPECT_EQ(uint32_t{dta_.record.size}, 70000u);
  EXPECT_EQ(dta_.record.attribute, kAttrArchive);
  uint16_t handle = 0, time = 0, date = 0;
  ASSERT_TRUE(Open(dta_.long_name, 0, handle).ok());
  EXPECT_TRUE(GetFileDateTime(handle, time, date).ok());
  EXPECT_TRUE(Close(handle).ok());
  // The record and an open handle must give the same stamp for one file. Comparing the two needs
  // no fixed date, whenever the test runs.
  EXPECT_EQ(uint16_t{dta_.record.time}, time);
  EXPECT_EQ(uint16_t{dta_.record.date}, date);
}

TEST_F(Searches, LongHostNamesAreReportedWhole) {
  // 200 letters and a 10-character extension: far over the 12 characters, 8 + 1 + 3, that the
  // record's own name field reports. That field gets the first 12, here all n, and only long_name
  // can be used to open the file.
  std::string name(200, 'n');
  name += ".extension";
  MakeFile(name, "long");
  MakeFile("a very long host name.text");
  ASSERT_TRUE(FindFirst("N*.*", 0).ok());
  EXPECT_EQ(std::string(dta_.long_name), name);
  EXPECT_EQ(std::string(dta_.record.name), name.substr(0, 12));
  uint16_t handle = 0;
  ASSERT_TRUE(Open(dta_.long_name, 0, handle).ok());  // what was found can be opened
  EXPECT_TRUE(Close(handle).ok());
  ASSERT_TRUE(FindFirst("A*.TEXT", 0).ok());
  EXPECT_STREQ(dta_.long_name, "a{20}very{20}long{20}host{20}name.text");  // one word
}

TEST_F(Searches, NonCodePageNamesAreConverted) {
  MakeFile("\xC3\xA9t\xC3\xA9.txt");  // été.txt
  MakeFile("\xE2\x82\xAC.eur");       // €.eur: no euro sign in code page 437
  EXPECT_EQ(All("*.TXT", 0), std::vector<std::string>{"\x82t\x82.txt"});
  // The three UTF-8 bytes of the sign, E2 82 AC, are spelled in hexadecimal between braces.
  EXPECT_EQ(All("*.EUR", 0), std::vector<std::string>{"{E282AC}.eur"});
}

// Sets no attributes, so unlike the next test it also runs where the file system cannot store
// them.
TEST_F(Searches, DirectoryFilterWithoutAttributeRecords) {
  MakeFile("plain.txt");
  MakeFile("sub/x");
  EXPECT_EQ(All("*.*", 0), std::vector<std::string>{"plain.txt"});
  EXPECT_EQ(Sorted(All("*.*", kAttrDirectory)),
            (std::vector<std::string>{".", "..", "plain.txt", "sub"}));
  ASSERT_TRUE(FindFirst("SUB", kAttrDirectory).ok());
  EXPECT_EQ(dta_.record.attribute, kAttrDirectory);
  EXPECT_EQ(uint32_t{dta_.record.size}, 0u);
  // The filter also applies to an exact name: SUB exists, but without the directory bit the search
  // finds nothing.
  EXPECT_EQ(FindFirst("SUB", 0).error(), Error::kNoMoreFiles);
}

TEST_F(Searches, AttributeFilterAsDosAppliesIt) {
  // Hidden and system have no counterpart in host permissions and need a stored record, so without
  // one the expectations below could not hold.
  if (!hostfs::SupportsDosAttributeRecord(".")) {
    GTEST_SKIP() << "the file system of " << dir_ << " keeps no user extended attributes";
  }
  MakeFile("normal.txt");
  MakeFile("ro.txt");
  MakeFile("hidden.txt");
  MakeFile("system.txt");
  MakeFile("hs.txt");
  MakeFile("dir/x");
  MakeFile("hdir/x");
  ASSERT_TRUE(SetAttributes("RO.TXT", kAttrReadOnly | kAttrArchive).ok());
  ASSERT_TRUE(SetAttributes("HIDDEN.TXT", kAttrHidden).ok());
  ASSERT_TRUE(SetAttributes("SYSTEM.TXT", kAttrSystem | kAttrArchive).ok());
  ASSERT_TRUE(SetAttributes("HS.TXT", kAttrHidden | kAttrSystem).ok());
  ASSERT_TRUE(SetAttributes("HDIR", kAttrHidden).ok());
  // An entry is left out if it is hidden, system or a directory and the search lacks that bit.
  // hs.txt therefore needs both bits, and hdir both directory and hidden. Read-only and archive
  // exclude nothing, so the second row finds what the first does.
  struct Case {
    uint16_t search;
    std::vector<std::string> found;
  } cases[] = {
      {0, {"normal.txt", "ro.txt"}},
      {kAttrReadOnly | kAttrArchive, {"normal.txt", "ro.txt"}},
      {kAttrHidden, {"hidden.txt", "normal.txt", "ro.txt"}},
      {kAttrSystem, {"normal.txt", "ro.txt", "system.txt"}},
      {kAttrHidden | kAttrSystem, {"hidden.txt", "hs.txt", "normal.txt", "ro.txt", "system.txt"}},
      {kAttrDirectory, {".", "..", "dir", "normal.txt", "ro.txt"}},
      {kAttrDirectory | kAttrHidden,
       {".", "..", "dir", "hdir", "hidden.txt", "normal.txt", "ro.txt"}},
      {0x3F,
       {".", "..", "dir", "hdir", "hidden.txt", "hs.txt", "normal.txt", "ro.txt", "system.txt"}},
      {kAttrVolume, {}},  // the volume label alone: this platform has none
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("search attributes " + std::to_string(c.search));
    EXPECT_EQ(Sorted(All("*.*", c.search)), c.found);
  }
  ASSERT_TRUE(FindFirst("HS.TXT", 0x3F).ok());
  EXPECT_EQ(dta_.record.attribute, kAttrHidden | kAttrSystem);
  ASSERT_TRUE(FindFirst("HDIR", 0x3F).ok());
  EXPECT_EQ(dta_.record.attribute, kAttrDirectory | kAttrHidden);
}

TEST_F(Searches, FailuresGiveDosErrorCodes) {
  MakeFile("file.txt");
  SetInterruptVector(kIntCriticalError, CriticalRecorder::Handler);
  // Empties the list for the count below and has the handler answer "fail", which turns the search
  // on A: into an error code.
  CriticalRecorder::Reset(kCritFail);
  // A missing directory, a file used as one and a wildcard in the directory part all give "path
  // not found"; a missing name in a good directory gives "no more files".
  struct Case {
    const char* spec;
    Error expected;
  } cases[] = {
      {"*.EXE", Error::kNoMoreFiles},
      {"NONE.TXT", Error::kNoMoreFiles},
      {"NODIR\\*.*", Error::kPathNotFound},
      {"FILE.TXT\\*.*", Error::kPathNotFound},
      {"D?R\\*.*", Error::kPathNotFound},
      {"Q:*.*", Error::kInvalidDrive},
      {"A:*.*", Error::kFailOnCriticalError},
      {"SUBDIR\\", Error::kPathNotFound},
      {"\\", Error::kNoMoreFiles},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.spec);
    EXPECT_EQ(FindFirst(c.spec, 0x3F).error(), c.expected);
  }
  // One call for the whole table: only A: reaches the handler, while Q: is refused as a drive
  // without asking it.
  ASSERT_EQ(CriticalRecorder::calls.size(), 1u);
  EXPECT_EQ(CriticalRecorder::calls[0].drive, kDriveA);
  EXPECT_EQ(CriticalRecorder::calls[0].code, kCritNotReady);
  // A record no search stands behind.
  FindData blank{};
  SetDta(&blank);
  EXPECT_EQ(FindNext().error(), Error::kNoMoreFiles);
}

TEST_F(Searches, FindNextGoesOnFromTheRecord) {
  for (const char* name : {"a.txt", "b.txt", "c.txt", "d.txt"}) MakeFile(name);
  MakeFile("x.dat");
  MakeFile("y.dat");
  FindData other{};
  std::vector<std::string> texts, dats;
  // Two searches in two transfer areas, interleaved.
  ASSERT_TRUE(FindFirst("*.TXT", 0).ok());
  texts.push_back(dta_.long_name);
  SetDta(&other);
  ASSERT_TRUE(FindFirst("*.DAT", 0).ok());
  dats.push_back(other.long_name);
  SetDta(&dta_);
  ASSERT_TRUE(FindNext().ok());
  texts.push_back(dta_.long_name);
  // A plain copy of the record is enough to save the place of the search.
  FindData saved = dta_;  // the record after two entries
  SetDta(&other);
  ASSERT_TRUE(FindNext().ok());
  dats.push_back(other.long_name);
  // One search coming to its end must not disturb the other, which goes on below.
  EXPECT_EQ(FindNext().error(), Error::kNoMoreFiles);
  SetDta(&dta_);
  while (FindNext().ok()) texts.push_back(dta_.long_name);
  EXPECT_EQ(Sorted(texts), (std::vector<std::string>{"a.txt", "b.txt", "c.txt", "d.txt"}));
  EXPECT_EQ(Sorted(dats), (std::vector<std::string>{"x.dat", "y.dat"}));
  // A record saved earlier goes on from where it stood.
  dta_ = saved;
  ASSERT_TRUE(FindNext().ok());
  // The copy was taken after two names, so the next one is the third, texts[2], although the
  // search has since run to its end.
  EXPECT_EQ(std::string(dta_.long_name), texts[2]);
}

TEST_F(Searches, NameWithoutWildcardsCostsNoDirectoryReading) {
  MakeFile("prog.exe");
  // A directory listing would now fail with EIO and be counted as a hit, so both the success and
  // the zero below show that none was tried, not even by FindNext.
  hostfs::FsFault no_listing(hostfs::FsOp::kList, EIO);
  ASSERT_TRUE(FindFirst("prog.exe", 0).ok());
  EXPECT_STREQ(dta_.long_name, "prog.exe");
  EXPECT_EQ(FindNext().error(), Error::kNoMoreFiles);
  EXPECT_EQ(no_listing.hits(), 0);
}

TEST_F(Searches, DefaultTransferAreaWithoutSetDta) {
  MakeFile("one.txt");
  // Takes back what the constructor set. The entry no longer lands in dta_, so only the status can
  // be checked.
  SetDta(nullptr);
  ASSERT_TRUE(FindFirst("*.TXT", 0).ok());
  EXPECT_EQ(FindNext().error(), Error::kNoMoreFiles);
}

}  // namespace
}  // namespace pc::dos
