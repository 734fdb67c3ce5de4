// SPDX-License-Identifier: MIT
// PACKDESK on the paths of a Linux tree: dots in directory names, two dots in a file name, ".",
// ".." and repeated slashes, a ".com" in a directory name, blanks, a long path, a name in small
// letters. Each argument form through each workflow with the installed tools: the file named is
// the only one that changes, and it keeps its name.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "session.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;

// Every regular file below a directory, by its path there, with its contents.
std::map<std::string, std::string> Tree(const std::filesystem::path& root) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file()) continue;
    std::string name = std::filesystem::relative(entry.path(), root).string();
    std::ifstream in(entry.path(), std::ios::binary);
    files[name] = std::string(std::istreambuf_iterator<char>(in), {});
  }
  return files;
}

// The characters of a UTF-8 row, as the terminal's columns count them.
size_t Columns(const std::string& row) {
  size_t columns = 0;
  for (unsigned char c : row) columns += (c & 0xC0) != 0x80;
  return columns;
}

const std::string kLongDirectory = "long/" + std::string(56, 'x');  // with "/KEEN.EXE", 70

struct PathCase {
  const char* what;
  std::string argument;  // as typed, relative to the working directory unless absolute
  std::string file;      // the one file that changes, below the working directory
  std::string backup;    // what /U keeps the compressed program as
};

class PackdeskPaths : public Session {
 protected:
  // RELOCS.EXE under every name of the table, with decoys under the names a DOS rule applied to
  // the whole argument would reach.
  void MakeTree() {
    for (const char* name : {"games/keen.v1/KEEN.EXE", "KEEN.EXE", "GAME.EXE", "game.v1.exe",
                             "ftp.example.com/GAME.EXE", "my games/keen 4.exe", "relocs.exe"}) {
      Put("RELOCS.EXE", name);
    }
    Put("RELOCS.EXE", kLongDirectory + "/KEEN.EXE");
  }
  // A test program under a name below the working directory, its directories made.
  void Put(const std::string& program, const std::string& name) {
    std::filesystem::create_directories(std::filesystem::path(work_.File(name)).parent_path());
    work_.CopyIn(std::string(TESTDATA_DIR) + "/" + program, name);
  }
  HeadlessRun Packdesk(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {bin_ + "/packdesk"};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunHeadless(argv, work_.path(), env_, "", 60s);
  }
  // Every row of a final screen fits the screen, and the message box keeps its frame.
  void ExpectFramed(const std::string& screen) {
    std::istringstream rows(screen);
    std::string row;
    for (int number = 1; std::getline(rows, row); ++number) {
      SCOPED_TRACE("row " + std::to_string(number) + ": " + row);
      EXPECT_LE(Columns(row), 80u);
      if (number >= 10 && number <= 18) {
        EXPECT_EQ(row.substr(0, 26), std::string(23, ' ') + "║");
        EXPECT_EQ(Columns(row), 75u);
        EXPECT_EQ(row.substr(row.size() - 3), "║");
      }
    }
  }
};

TEST_F(PackdeskPaths, CompressAndDecompressChangeOnlyTheFileNamed) {
  const std::string absolute = work_.path().string() + "/games/./keen.v1/KEEN.EXE";
  const std::string up = "../" + work_.path().filename().string() + "/relocs.exe";
  const std::vector<PathCase> cases = {
      {"dot in a directory", "games/keen.v1/KEEN.EXE", "games/keen.v1/KEEN.EXE",
       "games/keen.v1/KEEN.OLZ"},
      {"no extension", "games/keen.v1/keen", "games/keen.v1/KEEN.EXE", "games/keen.v1/KEEN.OLZ"},
      {"./ and //", "./games//keen.v1/KEEN", "games/keen.v1/KEEN.EXE", "games/keen.v1/KEEN.OLZ"},
      {"absolute with /./", absolute, "games/keen.v1/KEEN.EXE", "games/keen.v1/KEEN.OLZ"},
      {"two dots in the name", "game.v1.exe", "game.v1.exe", "game.v1.olz"},
      {".com in a directory", "ftp.example.com/GAME.EXE", "ftp.example.com/GAME.EXE",
       "ftp.example.com/GAME.OLZ"},
      {"blanks", "my games/keen 4.exe", "my games/keen 4.exe", "my games/keen 4.olz"},
      {"70-character path", kLongDirectory + "/KEEN.EXE", kLongDirectory + "/KEEN.EXE",
       kLongDirectory + "/KEEN.OLZ"},
      {"small letters", "relocs", "relocs.exe", "relocs.olz"},
      {"../", up, "relocs.exe", "relocs.olz"},
  };
  for (const PathCase& c : cases) {
    SCOPED_TRACE(std::string(c.what) + ": " + c.argument);
    std::filesystem::remove_all(work_.path());
    std::filesystem::create_directories(work_.path());
    MakeTree();
    const std::map<std::string, std::string> before = Tree(work_.path());

    HeadlessRun compress = Packdesk({c.argument});
    EXPECT_EQ(compress.status, 0) << compress.out << compress.err;
    ExpectFramed(compress.out);
    std::map<std::string, std::string> compressed = Tree(work_.path());
    EXPECT_EQ(Signature(work_.File(c.file)), "LZ91");
    compressed.erase(c.file);
    std::map<std::string, std::string> others = before;
    others.erase(c.file);
    EXPECT_EQ(compressed, others) << "another file changed";

    HeadlessRun decompress = Packdesk({c.argument, "/U"});
    EXPECT_EQ(decompress.status, 0) << decompress.out << decompress.err;
    ExpectFramed(decompress.out);
    std::map<std::string, std::string> after = Tree(work_.path());
    EXPECT_EQ(after[c.file].substr(0, 2), "MZ");
    EXPECT_NE(Signature(work_.File(c.file)), "LZ91");
    EXPECT_EQ(Signature(work_.File(c.backup)), "LZ91");
    after.erase(c.file);
    after.erase(c.backup);
    EXPECT_EQ(after, others) << "another file changed";
  }
}

// The COM workflow takes its path only from a final ".COM": a directory named like a host is
// no COM file. The EXE file it makes lies beside the COM file, under its spelling.
TEST_F(PackdeskPaths, ComConversionBesideTheComFile) {
  const struct {
    const char* what;
    std::string argument;
    std::string com;
    std::string exe;
  } cases[] = {
      {.what = ".com directory",
       .argument = "ftp.example.com/hello.com",
       .com = "ftp.example.com/hello.com",
       .exe = "ftp.example.com/hello.exe"},
      {.what = "blanks",
       .argument = "my games/HELLO 2.COM",
       .com = "my games/HELLO 2.COM",
       .exe = "my games/HELLO 2.EXE"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(work_.path());
    std::filesystem::create_directories(work_.path());
    Put("HELLO.COM", c.com);
    Put("RELOCS.EXE", "HELLO.EXE");  // a decoy in the working directory
    const std::map<std::string, std::string> before = Tree(work_.path());
    HeadlessRun run = Packdesk({c.argument});
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    std::map<std::string, std::string> after = Tree(work_.path());
    EXPECT_EQ(Signature(work_.File(c.exe)), "LZ91");
    after.erase(c.exe);
    EXPECT_EQ(after, before) << "another file changed";
  }
}

struct Metadata {
  uid_t owner;
  gid_t group;
  mode_t mode;
  std::string note;  // the extended attribute user.note
  std::time_t modified;
};

Metadata MetadataOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  std::string note(64, '\0');
  ssize_t n = ::getxattr(path.c_str(), "user.note", note.data(), note.size());
  note.resize(n < 0 ? 0 : static_cast<size_t>(n));
  return {st.st_uid, st.st_gid, st.st_mode & 07777, note, st.st_mtime};
}

void ExpectKept(const Metadata& after, const Metadata& before) {
  EXPECT_EQ(after.owner, before.owner);
  EXPECT_EQ(after.group, before.group);
  EXPECT_EQ(after.mode, before.mode);
  EXPECT_EQ(after.note, before.note);
  EXPECT_EQ(after.modified, before.modified);
}

// A user's program, run on by root: compressed and then decompressed, it keeps its owner, group,
// mode (set-user-id included, never wider), extended attributes and date; the compressed copy
// that decompression keeps has them too.
TEST_F(PackdeskPaths, TheFileKeepsItsOwnerModeAttributesAndDate) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root, to give the file another owner";
  for (mode_t mode : {mode_t{04755}, mode_t{0600}}) {
    SCOPED_TRACE(mode);
    std::filesystem::remove_all(work_.path());
    std::filesystem::create_directories(work_.path());
    Put("RELOCS.EXE", "games/keen.v1/KEEN.EXE");
    const std::string file = work_.File("games/keen.v1/KEEN.EXE");
    ASSERT_EQ(::chown(file.c_str(), 1234, 2345), 0);
    ASSERT_EQ(::chmod(file.c_str(), mode), 0);
    if (::setxattr(file.c_str(), "user.note", "kept", 4, 0) != 0) {
      GTEST_SKIP() << "no user extended attributes on this file system";
    }
    SetModificationTime(file, TestStamp());
    const Metadata before = MetadataOf(file);

    HeadlessRun compress = Packdesk({"games/keen.v1/KEEN.EXE"});
    ASSERT_EQ(compress.status, 0) << compress.out << compress.err;
    ASSERT_EQ(Signature(file), "LZ91");
    const Metadata compressed = MetadataOf(file);
    ExpectKept(compressed, before);

    HeadlessRun decompress = Packdesk({"games/keen.v1/KEEN.EXE", "/U"});
    ASSERT_EQ(decompress.status, 0) << decompress.out << decompress.err;
    for (const std::string& name : {file, work_.File("games/keen.v1/KEEN.OLZ")}) {
      SCOPED_TRACE(name);
      ExpectKept(MetadataOf(name), before);
    }
  }
}

}  // namespace
}  // namespace e2e
