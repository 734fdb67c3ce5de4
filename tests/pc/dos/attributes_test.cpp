// SPDX-License-Identifier: MIT
// Hidden, system and archive in the user.DOSATTRIB extended attribute, in the text form an SMB
// server reads; read-only in the host write permission.
#include <gtest/gtest.h>
#include <sys/xattr.h>

#include <string>

#include "dos_fixture.h"
#include "pc/dos/directory.h"
#include "pc/dos/files.h"
#include "pc/hostfs/dos_attributes.h"

namespace pc::dos {
namespace {

// Sets and reads file attributes through the DOS calls and checks them against what the host
// keeps. Record and SetRecord reach the extended attribute directly, past the DOS layer, while Get
// goes through it. So each direction can be tested by itself: what SetAttributes and Create leave
// in the record, and what GetAttributes makes of a record or of none.
constexpr const char* kRecord = "user.DOSATTRIB";

class Attributes : public test::DosTest {
 protected:
  void SetUp() override {
    // Probed in the current directory; without user extended attributes the record checks could
    // not hold, so the tests are skipped.
    if (!hostfs::SupportsDosAttributeRecord(".")) {
      GTEST_SKIP() << "the file system of " << dir_ << " keeps no user extended attributes";
    }
  }
  static std::string Record(const std::string& path) {
    char text[64];
    ssize_t n = ::getxattr(path.c_str(), kRecord, text, sizeof text);
    // A missing record and one longer than the 64-byte buffer both make getxattr fail and read as
    // (none).
    return n < 0 ? std::string("(none)") : std::string(text, static_cast<size_t>(n));
  }
  static void SetRecord(const std::string& path, std::string_view value) {
    ASSERT_EQ(::setxattr(path.c_str(), kRecord, value.data(), value.size(), 0), 0);
  }
  static uint16_t Get(const std::string& name) {
    // Starts with all bits set, so a call that leaves it alone cannot pass for a real answer.
    uint16_t attributes = 0xFFFF;
    EXPECT_TRUE(GetAttributes(name, attributes).ok()) << name;
    return attributes;
  }
};

TEST_F(Attributes, SetAndGetThroughTheRecord) {
  MakeFile("f.txt");
  struct Case {
    uint16_t set;
    const char* record;
    bool writable;
  } cases[] = {
      {kAttrHidden | kAttrSystem | kAttrArchive, "0x26", true},
      {kAttrReadOnly | kAttrArchive, "0x21", false},
      {kAttrHidden, "0x2", true},
      {0, "0x0", true},
      {kAttrArchive, "0x20", true},
  };
  // The cases share one file, so the third also shows the write permission coming back after the
  // read-only second.
  for (const Case& c : cases) {
    SCOPED_TRACE("attributes " + std::to_string(c.set));
    ASSERT_TRUE(SetAttributes("F.TXT", c.set).ok());
    EXPECT_EQ(Record("f.txt"), c.record);
    EXPECT_EQ((Mode("f.txt") & 0200) != 0, c.writable);
    EXPECT_EQ(Get("F.TXT"), c.set);
  }
}

TEST_F(Attributes, WithoutARecord) {
  MakeFile("f.txt");
  MakeFile("dir/x");
  EXPECT_EQ(Get("F.TXT"), kAttrArchive);
  EXPECT_EQ(Get("DIR"), kAttrDirectory);
  ::chmod("f.txt", 0444);
  EXPECT_EQ(Get("F.TXT"), kAttrReadOnly | kAttrArchive);
}

TEST_F(Attributes, RecordsWrittenByTheFileServer) {
  MakeFile("hidden.txt");
  MakeFile("binary.txt");
  MakeFile("dir/x");
  // The explicit length keeps the NUL in the value; from the literal alone the string would stop
  // before it.
  SetRecord("hidden.txt", std::string("0x2\0", 4));
  // Newer servers write the text followed by a binary part.
  SetRecord("binary.txt", std::string("0x24\0\x03\x00\x03\x00\x11\x00", 11));
  SetRecord("dir", "0x12");
  EXPECT_EQ(Get("HIDDEN.TXT"), kAttrHidden);
  EXPECT_EQ(Get("BINARY.TXT"), kAttrSystem | kAttrArchive);
  // The record's 12h is directory, 10h, with hidden, 2h.
  EXPECT_EQ(Get("DIR"), kAttrDirectory | kAttrHidden);
  // The write permission decides read-only, whatever the record says.
  SetRecord("hidden.txt", "0x21");
  EXPECT_EQ(Get("HIDDEN.TXT"), kAttrArchive);
}

TEST_F(Attributes, DirectoryKeepsItsPermissions) {
  MakeFile("dir/x");
  mode_t before = Mode("dir");
  ASSERT_TRUE(SetAttributes("DIR", kAttrHidden | kAttrReadOnly).ok());
  EXPECT_EQ(Mode("dir"), before);
  // 13h adds directory, 10h, to hidden and read-only. Reading back gives no read-only, because the
  // permissions decide that and not the record.
  EXPECT_EQ(Record("dir"), "0x13");
  EXPECT_EQ(Get("DIR"), kAttrDirectory | kAttrHidden);
}

TEST_F(Attributes, CreateGivesTheAttributesAskedFor) {
  uint16_t handle = 0;
  ASSERT_TRUE(Create("H.TXT", kAttrHidden, handle).ok());
  Close(handle);
  // Create adds archive, 20h, to the hidden, 2h, asked for.
  EXPECT_EQ(Record("H.TXT"), "0x22");
  EXPECT_EQ(Get("H.TXT"), kAttrHidden | kAttrArchive);
  // Creating it again replaces the attributes too.
  ASSERT_TRUE(Create("H.TXT", 0, handle).ok());
  Close(handle);
  EXPECT_EQ(Get("H.TXT"), kAttrArchive);
}

TEST_F(Attributes, WritingSetsTheArchiveBitAgain) {
  MakeFile("f.txt", "old");
  // Leaves archive off, so its return below has to come from the write.
  ASSERT_TRUE(SetAttributes("F.TXT", kAttrSystem).ok());
  uint16_t handle = 0, count = 0;
  ASSERT_TRUE(Open("F.TXT", kAccessRead, handle).ok());
  Close(handle);
  EXPECT_EQ(Get("F.TXT"), kAttrSystem);  // reading leaves it
  ASSERT_TRUE(Open("F.TXT", kAccessWrite, handle).ok());
  uint8_t data[] = {'n'};
  Write(handle, data, count);
  Close(handle);
  EXPECT_EQ(Get("F.TXT"), kAttrSystem | kAttrArchive);
}

}  // namespace
}  // namespace pc::dos
