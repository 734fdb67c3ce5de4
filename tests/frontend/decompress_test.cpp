// SPDX-License-Identifier: MIT
// Decompression: the look-up, the decompressor's refusal, the swap of the files with their dates,
// the summary, and the runs in which no program may be lost.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>

#include <cstdio>

#include <algorithm>
#include <optional>

#include "frontend/rename.h"
#include "packdesk_fixture.h"
#include "pc/dos/directory.h"

namespace packdesk {
namespace {

using test::Child;
using test::PackdeskTest;
using test::Pad;

using DecompressTest = PackdeskTest;

const std::string kCompressed = "MZ compressed by LZEXE";                     // 22 bytes
const std::string kExpanded = "MZ the program as it was before compression";  // 43 bytes
const std::string kTemporary = "$NewTmp$.EXE";

// The decompressor: writes the decompressed program into the temporary file, which lies beside
// the program (in `dir`, given with its closing slash).
Child Decompressor(PackdeskTest* test, const std::string& content = kExpanded,
                   const std::string& dir = "") {
  return Child{.lines = {"UNLZEXE stand-in"}, .reads = 2, .act = [test, content, dir] {
                 test->WriteFile(dir + kTemporary, content);
               }};
}

void Prepare(PackdeskTest& test, const std::string& name = "PROG.EXE") {
  test.WriteFile(name, kCompressed);
  test.SetStamp(name, 1991, 8, 6, 12, 34, 56);
}

TEST_F(DecompressTest, SwapsTheFilesAndShowsTheSizes) {
  for (std::string tail : {" prog /u", " PROG.EXE /U"}) {
    SCOPED_TRACE(tail);
    Fresh();
    Prepare(*this);
    Children({Decompressor(this)});
    EXPECT_EQ(Run(tail), 0);

    ASSERT_EQ(launched.size(), 1u);
    EXPECT_EQ(launched[0].tail, "/C UNLZEXE PROG.EXE $NewTmp$.EXE");
    EXPECT_TRUE(launched[0].keys_read.empty());
    EXPECT_EQ(launched[0].cursor_row, 4);
    EXPECT_EQ(launched[0].Row(1), Pad(" DECOMPRESS PROG.EXE ", 80));
    EXPECT_EQ(launched[0].Attr(1, 1), 79);
    EXPECT_EQ(launched[0].Text(25, 29, 22), "   PACKDESK, v 3.00   ");

    EXPECT_EQ(Listing(), (std::vector<std::string>{"PROG.EXE", "PROG.OLZ"}));
    EXPECT_EQ(ReadFile("PROG.EXE"), kExpanded);
    EXPECT_EQ(ReadFile("PROG.OLZ"), kCompressed);
    EXPECT_EQ(Stamp("PROG.EXE"), "1991-08-06 12:34:56");
    EXPECT_EQ(Stamp("PROG.OLZ"), "1991-08-06 12:34:56");

    const std::vector<std::string> inside = {
        "   SUMMARY:  PROG.EXE ",
        "",
        "     LZEXE-packed source:  22 bytes",
        "       Decompressed size:  43 bytes",
        "           Size increase:  21 bytes",
        "",
        "   $NewTmp$.EXE was renamed:  PROG.EXE",
        "    Source file was renamed:  PROG.OLZ",
        "",
    };
    for (int row = 10; row <= 18; ++row) {
      EXPECT_EQ(Text(row, 25, 50), Pad(inside[static_cast<size_t>(row - 10)], 50)) << row;
    }
    EXPECT_EQ(Attr(10, 27), 79);
    EXPECT_EQ(Attr(12, 27), 12);
    EXPECT_EQ(Attr(17, 27), 12);
    EXPECT_EQ(Text(4, 1, 16), "UNLZEXE stand-in");
    EXPECT_EQ(Row(25), std::string(80, ' '));
    pc::ScreenState screen = machine().Screen();
    EXPECT_EQ(screen.cursor_row, 23);
    EXPECT_TRUE(screen.cursor_visible);
  }
}

// A date DOS cannot hold: both files keep the source's own host time.
TEST_F(DecompressTest, DateOutsideDosYearsIsKept) {
  for (int year : {1975, 2110}) {
    SCOPED_TRACE(year);
    Fresh();
    WriteFile("PROG.EXE", kCompressed);
    SetStamp("PROG.EXE", year, 6, 1, 10, 11, 13);
    Children({Decompressor(this)});
    EXPECT_EQ(Run(" PROG /U"), 0);
    EXPECT_EQ(ReadFile("PROG.EXE"), kExpanded);
    EXPECT_EQ(Stamp("PROG.EXE"), std::to_string(year) + "-06-01 10:11:13");
    EXPECT_EQ(Stamp("PROG.OLZ"), std::to_string(year) + "-06-01 10:11:13");
  }
}

TEST_F(DecompressTest, SmallerDecompressedFileGivesANegativeIncrease) {
  Prepare(*this);
  Children({Decompressor(this, "MZ tiny")});
  EXPECT_EQ(Run(" PROG /U"), 0);
  EXPECT_EQ(Text(14, 27, 34), "         Size increase:  -15 bytes");
}

TEST_F(DecompressTest, ReadOnlySourceIsMadeWritableWithoutANote) {
  Prepare(*this);
  machine();
  ASSERT_TRUE(pc::dos::SetAttributes("PROG.EXE", pc::dos::kAttrReadOnly).ok());
  Children({Decompressor(this)});
  EXPECT_EQ(Run(" PROG /U"), 0);
  EXPECT_EQ(launched[0].Row(1), Pad(" DECOMPRESS PROG.EXE ", 80));
  EXPECT_EQ(ReadFile("PROG.EXE"), kExpanded);
}

struct UnchangedCase {
  std::string name;
  Child child;
  int status;
  std::string row19;  // PACKDESK's own message, "" for none
};

TEST_F(DecompressTest, RunsThatChangeNoFile) {
  const std::string kMissing = " $NewTmp$.EXE WAS NOT WRITTEN.  PROG.EXE WAS NOT DECOMPRESSED. ";
  const std::vector<UnchangedCase> cases = {
      {"refused on row 4", Child{.lines = {"PROG.EXE: not LZEXE file"}}, 2, ""},
      {"refused on row 10", Child{.rows = {{10, "PROG.EXE: not LZEXE file"}}}, 2, ""},
      {"refused on row 11", Child{.rows = {{11, "PROG.EXE: not LZEXE file"}}}, 7, kMissing},
      {"refused on row 21", Child{.rows = {{21, "PROG.EXE: not LZEXE file"}}}, 7, kMissing},
      {"refusal in capitals is not recognised", Child{.lines = {"NOT LZEXE FILE"}}, 7, kMissing},
      {"decompressor not found", Child{.lines = {"Bad command or file name"}, .exit_code = 127}, 4,
       kMissing},
  };
  for (const UnchangedCase& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    Prepare(*this);
    Children({c.child});
    EXPECT_EQ(Run(" PROG /U"), c.status);
    EXPECT_EQ(launched.size(), 1u);
    EXPECT_EQ(Listing(), (std::vector<std::string>{"PROG.EXE"}));
    EXPECT_EQ(ReadFile("PROG.EXE"), kCompressed);
    EXPECT_EQ(Stamp("PROG.EXE"), "1991-08-06 12:34:56");
    EXPECT_EQ(Text(10, 27, 11), Pad("", 11));  // no summary
    if (c.row19.empty()) {
      EXPECT_EQ(Row(19), std::string(80, ' '));
    } else {
      EXPECT_EQ(Row(19), Pad(c.row19, 80));
      EXPECT_EQ(Attr(19, 1), 79 + 128);
    }
    EXPECT_EQ(Row(25), std::string(80, ' '));
  }
}

struct TakenNameCase {
  std::string name;
  std::string tail;
  std::vector<std::string> files;  // written before the run, each with its own name as content
  bool read_only = false;          // the last of them
  std::string source;              // as the heading and the report name it
};

// Any entry of the temporary name, in any letter case, may be the user's: the run is refused
// before the decompressor runs, and no file is changed or removed.
TEST_F(DecompressTest, TakenTemporaryNameRefusesTheRun) {
  const std::vector<TakenNameCase> cases = {
      {"the source itself", " $NewTmp$ /U", {"$NewTmp$.EXE"}, false, "$NewTmp$.EXE"},
      {"the source in small letters", " $newtmp$.exe /u", {"$newtmp$.exe"}, false, "$newtmp$.exe"},
      {"a user's file", " PROG /U", {"PROG.EXE", "$NEWTMP$.EXE"}, false, "PROG.EXE"},
      {"a read-only left-over", " PROG /U", {"PROG.EXE", "$newtmp$.exe"}, true, "PROG.EXE"},
  };
  for (const TakenNameCase& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    for (const std::string& file : c.files) {
      WriteFile(file, file);
      SetStamp(file, 1991, 8, 6, 12, 34, 56);
    }
    if (c.read_only)
      std::filesystem::permissions(Path(c.files.back()), std::filesystem::perms(0444));
    Children({Decompressor(this)});
    EXPECT_EQ(Run(c.tail), 4);
    EXPECT_TRUE(launched.empty());
    EXPECT_EQ(Row(19),
              Pad(" $NewTmp$.EXE ALREADY EXISTS.  " + c.source + " WAS NOT DECOMPRESSED. ", 80));
    EXPECT_EQ(Attr(19, 1), 79 + 128);
    std::vector<std::string> sorted = c.files;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(Listing(), sorted);
    for (const std::string& file : c.files) {
      EXPECT_EQ(ReadFile(file), file);
      EXPECT_EQ(Stamp(file), "1991-08-06 12:34:56") << file;
    }
  }
}

// The backup name may be a file of the user's, in any letter case: the run is refused before
// the decompressor runs, and nothing changes.
TEST_F(DecompressTest, TakenBackupNameRefusesTheRun) {
  for (const std::string backup : {"PROG.OLZ", "prog.olz", "Prog.Olz"}) {
    SCOPED_TRACE(backup);
    Fresh();
    Prepare(*this);
    WriteFile(backup, "the user's notes");
    Children({Decompressor(this)});
    EXPECT_EQ(Run(" PROG /U"), 4);
    EXPECT_TRUE(launched.empty());
    EXPECT_EQ(Row(19), Pad(" PROG.OLZ ALREADY EXISTS.  PROG.EXE WAS NOT DECOMPRESSED. ", 80));
    std::vector<std::string> expected = {"PROG.EXE", backup};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Listing(), expected);
    EXPECT_EQ(ReadFile("PROG.EXE"), kCompressed);
    EXPECT_EQ(ReadFile(backup), "the user's notes");
  }
}

// The decompressor finds the temporary file there, empty, and replaces it.
TEST_F(DecompressTest, DecompressorFindsTheClaimedFileEmpty) {
  Prepare(*this);
  std::optional<std::string> found;
  Child decompressor = Decompressor(this);
  auto write = decompressor.act;
  decompressor.act = [&, write] {
    found = Exists(kTemporary) ? std::optional(ReadFile(kTemporary)) : std::nullopt;
    write();
  };
  Children({decompressor});
  EXPECT_EQ(Run(" PROG /U"), 0);
  EXPECT_EQ(found, std::optional<std::string>(""));
  EXPECT_EQ(Listing(), (std::vector<std::string>{"PROG.EXE", "PROG.OLZ"}));
}

TEST_F(DecompressTest, HiddenSourceIsNotFound) {
  Prepare(*this);
  machine();
  ASSERT_TRUE(pc::dos::SetAttributes("PROG.EXE", pc::dos::kAttrHidden).ok());
  EXPECT_EQ(Run(" PROG /U"), 2);
  EXPECT_TRUE(launched.empty());
  EXPECT_EQ(Row(19), Pad(" FILE PROG.EXE NOT FOUND. ", 80));
  EXPECT_EQ(Attr(19, 1), 79 + 128);
  uint16_t attributes = 0;
  ASSERT_TRUE(pc::dos::GetAttributes("PROG.EXE", attributes).ok());
  EXPECT_EQ(attributes, pc::dos::kAttrHidden);
  EXPECT_EQ(Listing(), std::vector<std::string>{"PROG.EXE"});
}

TEST_F(DecompressTest, ProgramInAnotherDirectoryGetsTheDecompressedFileBesideIt) {
  std::filesystem::create_directories(Path("SUB"));
  Prepare(*this, "SUB/PROG.EXE");
  Children({Decompressor(this, kExpanded, "SUB/")});
  EXPECT_EQ(Run(" sub\\prog /u"), 0);
  EXPECT_EQ(launched[0].tail, "/C UNLZEXE sub\\PROG.EXE sub\\$NewTmp$.EXE");
  EXPECT_EQ(Listing(), std::vector<std::string>{"SUB"});
  EXPECT_EQ(ReadFile("SUB/PROG.EXE"), kExpanded);
  EXPECT_EQ(ReadFile("SUB/PROG.OLZ"), kCompressed);
  EXPECT_EQ(Stamp("SUB/PROG.EXE"), "1991-08-06 12:34:56");
}

// Whether the program had a file under its name when a termination signal was acted on.
volatile sig_atomic_t g_terminations = 0;
volatile sig_atomic_t g_program_there = 0;
char g_program_path[4096];

void NoteTermination(int) {
  struct stat st {};
  g_program_there = ::stat(g_program_path, &st) == 0;
  g_terminations = g_terminations + 1;
}

// Renames, and then has a termination signal sent to the program, as if it came at that moment.
pc::dos::Status RenameThenTerminate(std::string_view from, std::string_view to) {
  pc::dos::Status status = pc::dos::Rename(from, to);
  ::raise(SIGTERM);
  return status;
}

// A termination signal that comes between the two renames of the swap waits until both are done,
// and is acted on then: there is no moment at which the program has no file under its name.
TEST_F(DecompressTest, TerminationSignalWaitsForTheSwap) {
  Prepare(*this);
  std::snprintf(g_program_path, sizeof g_program_path, "%s", Path("PROG.EXE").c_str());
  g_terminations = 0;
  g_program_there = 0;
  struct sigaction note {
  }, previous{};
  note.sa_handler = &NoteTermination;
  sigemptyset(&note.sa_mask);
  ASSERT_EQ(::sigaction(SIGTERM, &note, &previous), 0);
  RenameHook = &RenameThenTerminate;
  Children({Decompressor(this)});
  int status = Run(" PROG /U");
  RenameHook = &pc::dos::Rename;
  ::sigaction(SIGTERM, &previous, nullptr);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(g_terminations, 1);
  EXPECT_EQ(g_program_there, 1);
  EXPECT_EQ(ReadFile("PROG.EXE"), kExpanded);
}

// Fails the rename that puts the decompressed program in the program's place.
pc::dos::Status RenameRefusingTheTemporary(std::string_view from, std::string_view to) {
  if (from.find(kTemporary) != std::string_view::npos) {
    return pc::dos::Status::Failure(pc::dos::Error::kAccessDenied);
  }
  return pc::dos::Rename(from, to);
}

// When the decompressed program cannot be moved into the program's place, the program is renamed
// back and nothing is lost.
TEST_F(DecompressTest, FailedSwapPutsTheProgramBack) {
  std::filesystem::create_directories(Path("SUB"));
  Prepare(*this, "SUB/PROG.EXE");
  Children({Decompressor(this, kExpanded, "SUB/")});
  RenameHook = &RenameRefusingTheTemporary;
  int status = Run(" SUB\\PROG /U");
  RenameHook = &pc::dos::Rename;
  EXPECT_EQ(status, 9);
  EXPECT_EQ(
      Row(19),
      Pad(" CAN'T RENAME SUB\\$NewTmp$.EXE TO SUB\\PROG.EXE: DOS ERROR 5 (ACCESS DENIED). ", 80));
  EXPECT_EQ(Attr(19, 1), 79 + 128);
  EXPECT_EQ(Row(20).substr(0, 40), std::string(40, ' '));  // the renaming back worked
  EXPECT_EQ(ReadFile("SUB/PROG.EXE"), kCompressed);
  EXPECT_EQ(Stamp("SUB/PROG.EXE"), "1991-08-06 12:34:56");
  EXPECT_FALSE(Exists("SUB/PROG.OLZ"));
  EXPECT_FALSE(Exists("SUB/" + kTemporary));  // the decompressed program is not left behind
}

}  // namespace
}  // namespace packdesk
