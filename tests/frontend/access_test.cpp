// The access check: an unreachable file, read-only and hidden files, a directory of that name.
#include <gtest/gtest.h>

#include "frontend/state.h"
#include "packdesk_fixture.h"
#include "pc/dos/directory.h"

namespace packdesk_test {
namespace {

using AccessTest = PackdeskTest;

const std::string kNote = " File attributes changed from read-only. ";

uint16_t Attributes(const std::string& name) {
  uint16_t attributes = 0xFFFF;
  pc::dos::GetAttributes(name, attributes);
  return attributes;
}

TEST_F(AccessTest, MissingFileEndsTheRun) {
  WriteFile("OTHER.EXE", "MZ");
  SetStamp("OTHER.EXE", 1990, 1, 2, 3, 4, 6);
  EXPECT_EQ(Run(" PROG"), 1);
  EXPECT_EQ(Row(1), Pad("Can't access file", 80));
  EXPECT_TRUE(launched.empty());
  EXPECT_EQ(Row(25), std::string(80, ' '));
  EXPECT_EQ(Attr(25, 1), 7);
  pc::ScreenState screen = machine().Screen();
  EXPECT_EQ(screen.cursor_row, 23);
  EXPECT_EQ(screen.cursor_col, 0);
  EXPECT_TRUE(screen.cursor_visible);
  EXPECT_EQ(Stamp("OTHER.EXE"), "1990-01-02 03:04:06");
  EXPECT_EQ(Listing(), std::vector<std::string>{"OTHER.EXE"});
}

struct AttributeCase {
  uint16_t before;
  uint16_t after;
  bool note;
};

TEST_F(AccessTest, ReadOnlyIsClearedWithEveryOtherBitAndNotedOnce) {
  const std::vector<AttributeCase> cases = {
      {pc::dos::kAttrReadOnly | pc::dos::kAttrArchive, 0, true},
      {pc::dos::kAttrReadOnly | pc::dos::kAttrHidden, 0, true},
      {pc::dos::kAttrReadOnly, 0, true},
      {pc::dos::kAttrHidden, pc::dos::kAttrHidden, false},
      {pc::dos::kAttrArchive, pc::dos::kAttrArchive, false},
  };
  for (const AttributeCase& c : cases) {
    SCOPED_TRACE("attributes " + std::to_string(c.before));
    Fresh();
    WriteFile("PROG.EXE", "MZ");
    machine();
    ASSERT_TRUE(pc::dos::SetAttributes("PROG.EXE", c.before).ok());
    ASSERT_EQ(Attributes("PROG.EXE"), c.before);
    EXPECT_EQ(Run(" PROG"), 7);  // the stand-in compressor reports no sizes
    EXPECT_EQ(Attributes("PROG.EXE"), c.after);
    ASSERT_EQ(launched.size(), 1u);
    EXPECT_EQ(launched[0].Text(1, 1, 70),
              Pad(" COMPRESS PROG.EXE ", 29) + (c.note ? kNote : Pad("", 41)));
    if (c.note) {
      EXPECT_EQ(launched[0].Attr(1, 30), 12);
    }
    EXPECT_EQ(ReadOnlyFlag, kFalse);
  }
}

TEST_F(AccessTest, DirectoryOfThatNamePassesTheCheck) {
  std::filesystem::create_directories(Path("PROG.EXE"));
  EXPECT_EQ(Run(" PROG"), 7);  // the stand-in compressor reports no sizes
  ASSERT_EQ(launched.size(), 1u);
  EXPECT_EQ(launched[0].tail, "/C LZEXE PROG");
  EXPECT_EQ(SavedTimeText, "  :  :  ");  // the open failed: nothing was read
}

}  // namespace
}  // namespace packdesk_test
