// SPDX-License-Identifier: MIT
// The access check: an unreachable file, read-only and hidden files, a directory of that name.
#include <gtest/gtest.h>
#include <sys/xattr.h>

#include <filesystem>

#include "frontend/program_state.h"
#include "packdesk_fixture.h"
#include "pc/dos/directory.h"

namespace packdesk {
namespace {

using test::Pad;

using AccessTest = test::PackdeskTest;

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

struct LinkCase {
  std::string tail;
  std::string link;  // the program file, a symbolic link into ELSEWHERE
};

// A program file that is a symbolic link is refused before anything changes: the file it points
// to keeps its permissions, gets no attribute record and no date, and the link stays a link.
TEST_F(AccessTest, SymbolicLinkIsRefused) {
  const std::vector<LinkCase> cases = {
      {" PROG", "PROG.EXE"},
      {" prog /u", "PROG.EXE"},
      {" PROG.COM", "PROG.COM"},
  };
  for (const LinkCase& c : cases) {
    for (bool read_only : {true, false}) {
      SCOPED_TRACE(c.tail + (read_only ? " read-only target" : " writable target"));
      Fresh();
      std::filesystem::create_directories(Path("ELSEWHERE"));
      WriteFile("ELSEWHERE/REAL", "MZ someone else's");
      SetStamp("ELSEWHERE/REAL", 1975, 6, 1, 10, 0, 0);
      auto perms = std::filesystem::perms(read_only ? 0444 : 0644);
      std::filesystem::permissions(Path("ELSEWHERE/REAL"), perms);
      std::filesystem::create_symlink("ELSEWHERE/REAL", Path(c.link));
      EXPECT_EQ(Run(c.tail), 1);
      EXPECT_TRUE(launched.empty());
      EXPECT_EQ(Row(1), Pad("Can't access file: it is a symbolic link", 80));
      EXPECT_EQ(Row(25), std::string(80, ' '));
      EXPECT_TRUE(std::filesystem::is_symlink(Path(c.link)));
      EXPECT_EQ(std::filesystem::status(Path("ELSEWHERE/REAL")).permissions(), perms);
      EXPECT_LT(::getxattr(Path("ELSEWHERE/REAL").c_str(), "user.DOSATTRIB", nullptr, 0), 0);
      EXPECT_EQ(ReadFile("ELSEWHERE/REAL"), "MZ someone else's");
      EXPECT_EQ(Stamp("ELSEWHERE/REAL"), "1975-06-01 10:00:00");
      EXPECT_EQ(Listing(), (std::vector<std::string>{"ELSEWHERE", c.link}));
    }
  }
}

struct RefusedEntryCase {
  std::string what;
  std::string tail;
  std::string row1;
};

// A directory, a file with a second name (which would keep the old program), and a name that
// two files answer to in other letter cases: refused before anything runs, every entry as it was.
TEST_F(AccessTest, EntriesThatAreNoPlainFileOfTheirOwnAreRefused) {
  const std::string kLinks =
      "Can't access file: it has 2 hard links; the others would keep the old program";
  const std::vector<RefusedEntryCase> cases = {
      {.what = "directory", .tail = " DIR", .row1 = "Can't access file: it is a directory"},
      {.what = "directory, /U", .tail = " DIR /U", .row1 = "Can't access file: it is a directory"},
      {.what = "hard link", .tail = " LINKED", .row1 = kLinks},
      {.what = "hard link, /U", .tail = " linked.exe /u", .row1 = kLinks},
      {.what = "hard link, COM", .tail = " HARD.COM", .row1 = kLinks},
      {.what = "case twins",
       .tail = " q",
       .row1 = "Can't access file: several files match q.EXE but for letter case"},
  };
  for (const RefusedEntryCase& c : cases) {
    SCOPED_TRACE(c.what);
    Fresh();
    std::filesystem::create_directories(Path("DIR.EXE"));
    WriteFile("LINKED.EXE", "MZ linked");
    std::filesystem::create_hard_link(Path("LINKED.EXE"), Path("OTHER.EXE"));
    WriteFile("HARD.COM", "\xC3");
    std::filesystem::create_hard_link(Path("HARD.COM"), Path("OTHER.COM"));
    WriteFile("q.exe", "MZ small");
    WriteFile("Q.EXE", "MZ capital");
    const std::vector<std::string> before = Listing();
    EXPECT_EQ(Run(c.tail), 1);
    EXPECT_TRUE(launched.empty());
    EXPECT_EQ(Row(1), Pad(c.row1, 80));
    EXPECT_EQ(Listing(), before);
    EXPECT_EQ(ReadFile("LINKED.EXE"), "MZ linked");
    EXPECT_EQ(std::filesystem::hard_link_count(Path("LINKED.EXE")), 2u);
  }
}

// Where one of the case twins is spelt exactly, it is the file named.
TEST_F(AccessTest, ExactSpellingChoosesAmongCaseTwins) {
  WriteFile("q.exe", "MZ small");
  WriteFile("Q.EXE", "MZ capital");
  EXPECT_EQ(Run(" q.exe"), 7);  // the stand-in compressor reports no sizes
  ASSERT_EQ(launched.size(), 1u);
  EXPECT_EQ(launched[0].tail, "/C LZEXE q.exe");
}

}  // namespace
}  // namespace packdesk
