// SPDX-License-Identifier: MIT
// The scan of host files and trees: the kind of each file, the records in their order and their
// escapes, the filters, symbolic links and loops, files that cannot be read, and the command line.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "formats/identify.h"
#include "lister/exit_status.h"
#include "lister/host_scan.h"
#include "lister/tree_scan.h"
#include "lister_fixture.h"
#include "tests/formats/format_fixtures.h"

namespace fs = std::filesystem;

namespace pakscan {
namespace {

using test::ProgramRun;
using test::ReadFile;

const std::string kTsvHeading = "path\tkind\tversion\tsize\tflags\toverlay\treason\n";
// OVERLAY.EXE's data behind its load image: 40 lines of 64 bytes (tools/testdata/overlay.asm).
constexpr uint64_t kOverlayProgramTrailer = 2560;

struct Scanned {
  ScanOutcome outcome = ScanOutcome::kOutputFailed;
  std::string out;
  std::string err;
};

// A header that EXEPACK leaves: no relocations, entry at CS:16 with CS 0, the image from offset
// 32 to 96; "RB" at 32 + 14 when `signed_block`; the file cut to `file_bytes`.
std::string ExepackHeader(bool signed_block, size_t file_bytes) {
  std::string bytes(96, '\0');
  const unsigned char header[] = {'M', 'Z', 96, 0, 1, 0, 0,  0, 2, 0, 0,    0, 0xFF, 0xFF,
                                  0,   0,   0,  0, 0, 0, 16, 0, 0, 0, 0x1C, 0, 0,    0};
  bytes.replace(0, sizeof header, reinterpret_cast<const char*>(header), sizeof header);
  if (signed_block) bytes.replace(32 + 14, 2, "RB");
  bytes.resize(file_bytes);
  return bytes;
}

std::string Text(const formats::test::Bytes& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

std::string Mz(const std::string& mark28, size_t size = 64) {
  std::string bytes(size, '\0');
  bytes.replace(0, 2, "MZ");
  bytes.replace(28, mark28.size(), mark28);
  bytes.resize(size);
  return bytes;
}

// The standard error of an in-process scan: what it was told, and a step to take at each notice
// as it comes.
struct NoticeStream {
  std::string text;
  std::function<void(const std::string&)> on_notice;
};

ssize_t WriteNotice(void* cookie, const char* bytes, size_t size) {
  auto* stream = static_cast<NoticeStream*>(cookie);
  stream->text.append(bytes, size);
  if (stream->on_notice) stream->on_notice(std::string(bytes, size));
  return static_cast<ssize_t>(size);
}

class HostScanTest : public test::ListerTest {
 protected:
  Scanned Scan(const std::vector<std::string>& paths, ScanSettings settings = {},
               std::function<void(const std::string&)> on_notice = {}) {
    Scanned scanned;
    char* out_text = nullptr;
    size_t out_size = 0;
    std::FILE* out = open_memstream(&out_text, &out_size);
    NoticeStream notices{{}, std::move(on_notice)};
    std::FILE* err = fopencookie(&notices, "w", {nullptr, WriteNotice, nullptr, nullptr});
    std::setvbuf(err, nullptr, _IONBF, 0);
    PathList list(paths, settings.style.end);
    scanned.outcome = ScanPaths(list, settings, out, err).outcome;
    std::fclose(out);
    std::fclose(err);
    scanned.out.assign(out_text, out_size);
    scanned.err = notices.text;
    std::free(out_text);
    return scanned;
  }
  void CopyTestProgram(const std::string& from, const std::string& to) {
    fs::create_directories((dir / to).parent_path());
    fs::copy_file(fs::path(TESTDATA_DIR) / from, dir / to);
  }
};

// The records' fields other than the path, for files read from the host: the kinds by their
// tags and layouts (formats/identify.h has every case), the flags and the overlay.
TEST_F(HostScanTest, KindOfEachFile) {
  struct Case {
    const char* name;
    std::string bytes;
    std::string record;  // kind, version, size, flags and overlay as the TSV record has them
  };
  const Case cases[] = {
      {"LZ091.EXE", Mz("LZ91"), "lzexe\t0.91\t64\t\t0\t"},
      {"LZ090.EXE", Mz("LZ09"), "lzexe\t0.90\t64\t\t0\t"},
      // The listing reads " 9" as version 9; the scan takes LZEXE's own tags only.
      {"LZ090B.EXE", Mz("LZ 9"), "plain\t\t64\t\t0\t"},
      {"LZOTHER.EXE", Mz("LZ90"), "plain\t\t64\t\t0\t"},
      {"ZMSIG.EXE", "ZM" + Mz("LZ91").substr(2), "lzexe\t0.91\t64\t\t0\t"},
      {"SMALL.EXE", Mz("lz91"), "plain\t\t64\t\t0\t"},
      {"TEXT.EXE", "TEXT" + Mz("LZ91").substr(4), "not-mz\t\t64\t\t0\t"},
      {"EMPTY.EXE", "", "not-mz\t\t0\t\t0\t"},
      {"ONE.EXE", "M", "not-mz\t\t1\t\t0\t"},
      {"TWO.EXE", "MZ", "plain\t\t2\t\t0\t"},
      {"SHORTLZ.EXE", Mz("LZ9", 31), "plain\t\t31\t\t0\t"},
      {"PACKED.EXE", ExepackHeader(true, 96), "exepack\t\t96\t\t0\t"},
      {"UNSIGNED.EXE", ExepackHeader(false, 96), "plain\t\t96\t\t0\t"},
      {"BEHIND.EXE", ExepackHeader(true, 96) + std::string(40, 'o'), "exepack\t\t136\t\t40\t"},
      // The block lies past the end of the file, which is shorter than its header says.
      {"CUT.EXE", ExepackHeader(true, 40), "plain\t\t40\ttruncated\t0\t"},
      {"PKLITE.EXE", Text(formats::test::PkliteProgram(0x1201)), "pklite\t2.01\t1024\textra\t0\t"},
      {"CUTPK.EXE", Text(formats::test::PkliteProgram(0x1201)).substr(0, 600),
       "pklite\t2.01\t600\textra,truncated\t0\t"},
  };
  for (const Case& c : cases) MakeFile(c.name, c.bytes);
  CopyTestProgram("RELOCS.EXE", "RELOCS.EXE");
  CopyTestProgram("packed16/RELOCS.EXE", "PACK16.EXE");
  CopyTestProgram("packed18/BIG.EXE", "PACK18.EXE");
  CopyTestProgram("packed16/OVERLAY.EXE", "PACKOVL.EXE");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scanned scanned = Scan({c.name}, {.style = {.format = RecordFormat::kTsv}});
    EXPECT_EQ(scanned.outcome, ScanOutcome::kAllRead);
    EXPECT_EQ(scanned.out, kTsvHeading + std::string(c.name) + "\t" + c.record + "\n");
  }
  CopyTestProgram("OVERLAY.EXE", "OVERLAY.EXE");
  Scanned programs = Scan({"RELOCS.EXE", "PACK16.EXE", "PACK18.EXE", "OVERLAY.EXE", "PACKOVL.EXE"});
  // The packer keeps the data behind the image behind the packed image.
  const std::string overlay = ", overlay " + std::to_string(kOverlayProgramTrailer);
  EXPECT_EQ(programs.out,
            "RELOCS.EXE: plain\nPACK16.EXE: exepack\nPACK18.EXE: exepack\n"
            "OVERLAY.EXE: plain" +
                overlay + "\nPACKOVL.EXE: exepack" + overlay + "\n");
}

// The host file read through its descriptor (its start, then a window further in) gives what
// the whole file in memory gives: files shorter and longer than the start, new-executable
// headers and LZEXE's and EXEPACK's blocks inside the start and far behind it, files cut short.
TEST_F(HostScanTest, ReadFromTheHostAsFromMemory) {
  std::vector<formats::test::NamedFixture> fixtures = formats::test::KindFixtures();
  using formats::Kind;
  fixtures.push_back({"FARNE.EXE", "", formats::test::NewExeProgram(Kind::kPe, 70000)});
  fixtures.push_back({"EDGE.EXE", "", formats::test::NewExeProgram(Kind::kNe, 0x1FE)});
  fixtures.push_back({"BIGLZ.EXE", "", formats::test::OwnLzexe091(60000, 100)});
  fixtures.push_back({"SMALLLZ.EXE", "", formats::test::OwnLzexe091(300)});
  fixtures.push_back({"BIGPACK.EXE", "", formats::test::ExepackProgram(true)});
  for (size_t cut : {size_t{512}, size_t{513}, size_t{1000}}) {
    formats::test::Bytes lz = formats::test::OwnLzexe091(3000);
    lz.resize(cut);
    fixtures.push_back({"CUT" + std::to_string(cut) + ".EXE", "", lz});
  }
  for (const formats::test::NamedFixture& f : fixtures) {
    SCOPED_TRACE(f.name);
    MakeFile(f.name, Text(f.bytes));
    formats::test::MemoryBytes memory(f.bytes);
    const formats::Identity expected = formats::Identify(memory);
    std::string record;
    AppendRecord(record, {.format = RecordFormat::kTsv}, f.name, expected, f.bytes.size());
    EXPECT_EQ(Scan({f.name}, {.style = {.format = RecordFormat::kTsv}}).out, kTsvHeading + record);
  }
}

// Sorted per directory, depth first; only names ending in .EXE in any case; a named file
// whatever its name.
TEST_F(HostScanTest, RecordsInOrder) {
  MakeExe("tree/b.exe", "LZ91");
  MakeExe("tree/A.EXE", "LZ09");
  MakeExe("tree/sub/C.Exe", "");
  MakeExe("tree/sub/deeper/D.EXE", "");
  MakeExe("tree/Z.EXE", "");
  MakeExe("tree/NOTES.TXT", "");
  MakeExe("tree/EXE", "");
  MakeExe("other.bin", "LZ91");
  Scanned scanned = Scan({"tree", "other.bin"}, {.recursive = true});
  EXPECT_EQ(scanned.outcome, ScanOutcome::kAllRead);
  EXPECT_EQ(scanned.out,
            "tree/A.EXE: lzexe 0.90\n"
            "tree/Z.EXE: plain\n"
            "tree/b.exe: lzexe 0.91\n"
            "tree/sub/C.Exe: plain\n"
            "tree/sub/deeper/D.EXE: plain\n"
            "other.bin: lzexe 0.91\n");
  EXPECT_EQ(scanned.err, "");

  EXPECT_EQ(Scan({"tree/"}).out,
            "tree/A.EXE: lzexe 0.90\ntree/Z.EXE: plain\ntree/b.exe: lzexe 0.91\n")
      << "without recursion the directory's own files only";
}

// Each path as it stands (dots in directory names, spaces, two dots in a name, lower case, a
// long path), escaped as the format says: \xhh and doubled backslashes in text and tab-separated
// records, JSON's own escapes (and base64 for what is not UTF-8) in JSON records.
TEST_F(HostScanTest, NamesEscapedInEveryFormat) {
  const std::string long_path = "collection/dos games/1991/" + std::string(33, 'n') + "/relocs.exe";
  ASSERT_EQ(long_path.size(), 70u);
  struct Case {
    std::string name;
    std::string line;  // as the plain line and the tab-separated record write it
    std::string json;  // the JSON value of the path
  };
  const Case cases[] = {
      {"plain.EXE", "plain.EXE", "\"plain.EXE\""},
      {"games/keen.v1/KEEN.EXE", "games/keen.v1/KEEN.EXE", "\"games/keen.v1/KEEN.EXE\""},
      {"keen.v1/game.v1.exe", "keen.v1/game.v1.exe", "\"keen.v1/game.v1.exe\""},
      {"my games/Space Quest/SQ 2.EXE", "my games/Space Quest/SQ 2.EXE",
       "\"my games/Space Quest/SQ 2.EXE\""},
      {long_path, long_path, "\"" + long_path + "\""},
      {"日本語.EXE", "日本語.EXE", "\"日本語.EXE\""},  // outside code page 437, valid UTF-8
      {"\xff\xfe.EXE", "\\xff\\xfe.EXE", "{\"bytes\":\"//4uRVhF\"}"},
      {"cut\xe6\x97.EXE", "cut\\xe6\\x97.EXE", "{\"bytes\":\"Y3V05pcuRVhF\"}"},
      {"over\xc0\xaf.EXE", "over\\xc0\\xaf.EXE", "{\"bytes\":\"b3ZlcsCvLkVYRQ==\"}"},
      {"sur\xed\xa0\x80.EXE", "sur\\xed\\xa0\\x80.EXE", "{\"bytes\":\"c3Vy7aCALkVYRQ==\"}"},
      {"back\\slash.EXE", "back\\\\slash.EXE", "\"back\\\\slash.EXE\""},
      {"tab\tnl\ncr\r.EXE", "tab\\tnl\\ncr\\r.EXE", "\"tab\\u0009nl\\u000acr\\u000d.EXE\""},
      {"esc\x1b[2J.EXE", "esc\\x1b[2J.EXE", "\"esc\\u001b[2J.EXE\""},
      {"del\x7f.EXE", "del\\x7f.EXE", "\"del\\u007f.EXE\""},
      {"csi\xc2\x9b"
       "2J.EXE",
       "csi\\xc2\\x9b2J.EXE", "\"csi\\u009b2J.EXE\""},
      {"quote\".EXE", "quote\".EXE", "\"quote\\\".EXE\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    MakeExe(c.name, "LZ91");
    Scanned line = Scan({c.name});
    EXPECT_EQ(line.out, c.line + ": lzexe 0.91\n");
    Scanned tsv = Scan({c.name}, {.style = {.format = RecordFormat::kTsv}});
    EXPECT_EQ(tsv.out, kTsvHeading + c.line + "\tlzexe\t0.91\t64\t\t0\t\n");
    Scanned json = Scan({c.name}, {.style = {.format = RecordFormat::kJson}});
    EXPECT_EQ(json.out, "{\"path\":" + c.json +
                            ",\"kind\":\"lzexe\",\"version\":\"0.91\",\"size\":64,\"flags\":[],"
                            "\"overlay\":0,\"reason\":\"\"}\n");
    fs::remove(dir / c.name);
  }
  // A message about a name escapes it the same way.
  Scanned missing = Scan({"gone\x1b[2J.EXE"});
  EXPECT_EQ(missing.err, "pakscan: gone\\x1b[2J.EXE: No such file or directory\n");
}

// /C keeps the LZEXE programs, an altered tag's too; /U every other kind, other packers' too.
TEST_F(HostScanTest, FiltersKeepTheListingsMeaning) {
  MakeExe("A.EXE", "LZ91");
  MakeExe("B.EXE", "LZ09");
  formats::test::Bytes altered = formats::test::OwnLzexe091(2000);
  formats::test::Put(altered, 0x1C, "RJSX");
  MakeFile("C.EXE", Text(altered));
  MakeExe("D.EXE", "");
  MakeFile("E.EXE", "MZ");
  MakeFile("F.EXE", "text");
  MakeFile("G.EXE", Text(formats::test::PkliteProgram(0x010F)));
  struct Case {
    char filter;
    std::string out;
  };
  const Case cases[] = {
      {'A',
       "./A.EXE: lzexe 0.91\n./B.EXE: lzexe 0.90\n./C.EXE: lzexe\n./D.EXE: plain\n"
       "./E.EXE: plain\n./F.EXE: not-mz\n./G.EXE: pklite 1.15\n"},
      {'C', "./A.EXE: lzexe 0.91\n./B.EXE: lzexe 0.90\n./C.EXE: lzexe\n"},
      {'U', "./D.EXE: plain\n./E.EXE: plain\n./F.EXE: not-mz\n./G.EXE: pklite 1.15\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.filter);
    EXPECT_EQ(Scan({"."}, {.filter = c.filter}).out, c.out);
  }
}

TEST_F(HostScanTest, LinksFollowedOnlyWhenAsked) {
  MakeExe("tree/A.EXE", "LZ91");
  MakeExe("outside/B.EXE", "");
  fs::create_symlink("../outside", dir / "tree/link");
  fs::create_symlink("A.EXE", dir / "tree/ALIAS.EXE");
  fs::create_symlink("..", dir / "tree/up");  // a loop once followed
  fs::create_symlink("NOWHERE", dir / "tree/DANGLING.EXE");
  fs::create_symlink("NOWHERE", dir / "tree/dangling");

  Scanned plain = Scan({"tree"}, {.recursive = true});
  EXPECT_EQ(plain.outcome, ScanOutcome::kAllRead);
  EXPECT_EQ(plain.out, "tree/A.EXE: lzexe 0.91\n");
  EXPECT_EQ(plain.err, "");

  Scanned followed = Scan({"tree"}, {.recursive = true, .follow = true});
  EXPECT_EQ(followed.out,
            "tree/A.EXE: lzexe 0.91\n"
            "tree/ALIAS.EXE: lzexe 0.91\n"
            "tree/link/B.EXE: plain\n"
            "tree/up/outside/B.EXE: plain\n");
  EXPECT_EQ(followed.err,
            "pakscan: tree/DANGLING.EXE: No such file or directory\n"
            "pakscan: tree/up/tree: directory loop, not entered again\n");
  EXPECT_EQ(followed.outcome, ScanOutcome::kSomeUnread) << "the dangling link named a file";

  // A path given is followed even without --follow.
  EXPECT_EQ(Scan({"tree/link"}).out, "tree/link/B.EXE: plain\n");
}

// A tree in which the scan comes back to directories whose descriptors it closed: through ".."
// of the one it leaves, or, back from a followed link, by their names from the top.
class OpenDirectoriesTest : public HostScanTest {
 protected:
  void SetUp() override {
    MakeExe("top/a/A.EXE", "");
    MakeExe("far/b/c/C.EXE", "");
    MakeExe("far/b/~.EXE", "");
    fs::create_symlink("../../far", dir / "top/a/link");
    MakeExe("top/a/z/Z.EXE", "");
    MakeExe("top/a/~.EXE", "");
    MakeExe("top/~.EXE", "");
  }
};

TEST_F(OpenDirectoriesTest, SameRecordsWithAnyNumberOpen) {
  const std::string expected =
      "top/a/A.EXE: plain\n"
      "top/a/link/b/c/C.EXE: plain\n"
      "top/a/link/b/~.EXE: plain\n"
      "top/a/z/Z.EXE: plain\n"
      "top/a/~.EXE: plain\n"
      "top/~.EXE: plain\n";
  for (const size_t open : {size_t{1}, size_t{2}, size_t{3}, kOpenDirectories}) {
    SCOPED_TRACE(open);
    Scanned scanned = Scan({"top"}, {.recursive = true, .follow = true, .open_directories = open});
    EXPECT_EQ(scanned.outcome, ScanOutcome::kAllRead);
    EXPECT_EQ(scanned.out, expected);
    EXPECT_EQ(scanned.err, "");
  }
}

// top/a is moved away, and another directory made at its name, while the scan is below the link:
// a directory whose descriptor was closed is never taken for the one now at its name; the rest
// of it is not scanned, and a notice says so. With its descriptor still open the rest of it
// comes from the directory that was moved.
TEST_F(OpenDirectoriesTest, DirectoryMovedWhileTheScanIsBelowIt) {
  fs::create_symlink("NOWHERE", dir / "far/b/DANGLING.EXE");
  auto move_a = [this](const std::string& notice) {
    if (notice.find("DANGLING") == std::string::npos) return;
    fs::rename(dir / "top/a", dir / "top/a.old");
    MakeExe("top/a/NEW.EXE", "");
  };
  const std::string dangling = "pakscan: top/a/link/b/DANGLING.EXE: No such file or directory\n";
  const std::string before =
      "top/a/A.EXE: plain\ntop/a/link/b/c/C.EXE: plain\ntop/a/link/b/~.EXE: plain\n";

  Scanned closed =
      Scan({"top"}, {.recursive = true, .follow = true, .open_directories = 1}, move_a);
  EXPECT_EQ(closed.outcome, ScanOutcome::kSomeUnread);
  EXPECT_EQ(closed.out, before + "top/~.EXE: plain\n");
  EXPECT_EQ(closed.err,
            dangling + "pakscan: top/a: moved during the scan, the rest of it not scanned\n");

  fs::remove_all(dir / "top/a");
  fs::rename(dir / "top/a.old", dir / "top/a");
  Scanned open = Scan({"top"}, {.recursive = true, .follow = true}, move_a);
  EXPECT_EQ(open.out, before + "top/a/z/Z.EXE: plain\ntop/a/~.EXE: plain\ntop/~.EXE: plain\n");
  EXPECT_EQ(open.err, dangling);
}

TEST_F(HostScanTest, MissingPathReportedAndTheScanGoesOn) {
  MakeExe("A.EXE", "LZ91");
  ASSERT_EQ(mkfifo((dir / "PIPE.EXE").c_str(), 0600), 0);
  Scanned scanned = Scan({"NOSUCH", "PIPE.EXE", "A.EXE", "."});
  EXPECT_EQ(scanned.outcome, ScanOutcome::kSomeUnread);
  EXPECT_EQ(scanned.out, "A.EXE: lzexe 0.91\n./A.EXE: lzexe 0.91\n")
      << "a pipe in a directory is passed over, never opened";
  EXPECT_EQ(scanned.err,
            "pakscan: NOSUCH: No such file or directory\n"
            "pakscan: PIPE.EXE: not a file or a directory\n");

  // In JSON and TSV each one has its error record as well, the reason as the notice gives it.
  Scanned json = Scan({"NOSUCH", "PIPE.EXE", "A.EXE"}, {.style = {.format = RecordFormat::kJson}});
  EXPECT_EQ(json.outcome, ScanOutcome::kSomeUnread);
  const std::string error_fields = "\",\"version\":\"\",\"size\":0,\"flags\":[],\"overlay\":0,";
  EXPECT_EQ(json.out, "{\"path\":\"NOSUCH\",\"kind\":\"error" + error_fields +
                          "\"reason\":\"No such file or directory\"}\n"
                          "{\"path\":\"PIPE.EXE\",\"kind\":\"error" +
                          error_fields +
                          "\"reason\":\"not a file or a directory\"}\n"
                          "{\"path\":\"A.EXE\",\"kind\":\"lzexe\",\"version\":\"0.91\",\"size\":64,"
                          "\"flags\":[],\"overlay\":0,\"reason\":\"\"}\n");
  EXPECT_EQ(json.err, scanned.err.substr(0, json.err.size()));
}

// The built program as a user without the right to read two of the entries: as root, the scan
// runs as the user nobody, for whom the permissions count.
TEST_F(HostScanTest, UnreadableFilesAndDirectories) {
  MakeExe("tree/A.EXE", "LZ91");
  MakeExe("tree/LOCKED.EXE", "LZ91");
  MakeExe("tree/shut/C.EXE", "");
  MakeExe("tree/Z.EXE", "");
  fs::permissions(dir, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec |
                           fs::perms::group_read | fs::perms::others_read);
  fs::permissions(dir / "tree/LOCKED.EXE", fs::perms::none);
  fs::permissions(dir / "tree/shut", fs::perms::none);
  const std::string as_user =
      geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
  const std::string command = "cd '" + dir.string() + "' && " + as_user + PAKSCAN_PATH +
                              " --recursive --format=tsv tree > '" + (dir / "..out").string() +
                              "' 2> '" + (dir / "..err").string() + "'";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), kScanSomeUnread);
  // Each one that could not be read has its error record in its place among the others.
  EXPECT_EQ(ReadFile(dir / "..out"), kTsvHeading +
                                         "tree/A.EXE\tlzexe\t0.91\t64\t\t0\t\n"
                                         "tree/LOCKED.EXE\terror\t\t0\t\t0\tPermission denied\n"
                                         "tree/Z.EXE\tplain\t\t64\t\t0\t\n"
                                         "tree/shut\terror\t\t0\t\t0\tPermission denied\n");
  EXPECT_EQ(ReadFile(dir / "..err"),
            "pakscan: tree/LOCKED.EXE: Permission denied\n"
            "pakscan: tree/shut: Permission denied\n");
  fs::permissions(dir / "tree/shut", fs::perms::owner_all);
}

TEST_F(HostScanTest, CommandLineOfTheBuiltProgram) {
  MakeExe("--recursive/A.EXE", "LZ91");
  MakeExe("A.EXE", "");
  // After "--" a word is a path, whatever it looks like.
  ProgramRun named =
      RunProgram({"--recursive", "--format=tsv", "--", "--recursive"}, "", {}, false);
  EXPECT_EQ(named.code, kScanAllRead);
  EXPECT_EQ(named.out, kTsvHeading + "--recursive/A.EXE\tlzexe\t0.91\t64\t\t0\t\n");

  // At a terminal nothing but the records: no screen clearing, straight to standard output.
  ProgramRun at_terminal = RunProgram({"--format=json", "/u"});
  EXPECT_EQ(at_terminal.code, kScanAllRead);
  EXPECT_EQ(at_terminal.out,
            "{\"path\":\"./A.EXE\",\"kind\":\"plain\",\"version\":\"\",\"size\":64,\"flags\":[],"
            "\"overlay\":0,\"reason\":\"\"}\n");
  EXPECT_EQ(at_terminal.terminal, "");

  for (const std::vector<std::string>& args : {std::vector<std::string>{"--format=xml"},
                                               {"--format"},
                                               {"--recurse", "x"},
                                               {"/C", "--follow=yes"}}) {
    SCOPED_TRACE(args[0]);
    ProgramRun bad = RunProgram(args, "", {}, false);
    EXPECT_EQ(bad.code, kScanBadUsage);
    EXPECT_EQ(bad.out, "");
    EXPECT_NE(bad.err.find("usage: pakscan"), std::string::npos) << bad.err;
  }

  // Without a long option it is the listing, and a "--" is not part of its command tail.
  ProgramRun listing = RunProgram({"/U"}, "", {}, false);
  ProgramRun after_end = RunProgram({"--", "/U"}, "", {}, false);
  EXPECT_EQ(listing.code, 0);
  EXPECT_NE(listing.out.find("not compressed by LZEXE"), std::string::npos);
  EXPECT_EQ(after_end.out, listing.out);
}

}  // namespace
}  // namespace pakscan
