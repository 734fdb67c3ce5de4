// The Debian package of the build, made with cpack from this build tree and unpacked with
// dpkg -x into a scratch root: every file where the layout puts it, the control fields, packdesk
// run from that root finding its command interpreter in libexec, the manual pages and the shell
// completion.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "session.h"
#include "terminal.h"

namespace install {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr mode_t kProgramMode = 0755;
constexpr mode_t kDataMode = 0644;
constexpr mode_t kPermissionBits = 07777;

// The package, made and unpacked once for all tests; removed when the tests end.
struct Unpacked {
  std::string deb;
  std::string root;
};

e2e::HeadlessRun RunTool(const std::vector<std::string>& argv, const std::string& dir,
                         const std::map<std::string, std::string>& env = {}) {
  return e2e::RunHeadless(argv, dir, env, "", 60s);
}

const Unpacked& Package() {
  static std::once_flag once;
  static std::unique_ptr<e2e::Scratch> scratch;
  static Unpacked package;
  std::call_once(once, [] {
    scratch = std::make_unique<e2e::Scratch>();
    std::atexit([] { scratch.reset(); });
    const std::string out = scratch->File("out");
    const e2e::HeadlessRun made = RunTool(
        {CPACK, "-G", "DEB", "--config", PACKDESK_BUILD_DIR "/CPackConfig.cmake", "-B", out},
        scratch->path());
    if (made.status != 0) throw std::runtime_error("cpack failed:\n" + made.out + made.err);
    for (const fs::directory_entry& entry : fs::directory_iterator(out)) {
      if (entry.path().extension() == ".deb") package.deb = entry.path();
    }
    if (package.deb.empty()) throw std::runtime_error("cpack made no .deb:\n" + made.out);
    package.root = scratch->File("root");
    const e2e::HeadlessRun unpacked = RunTool({DPKG_DEB, "-x", package.deb, package.root}, out);
    if (unpacked.status != 0) throw std::runtime_error("dpkg -x failed:\n" + unpacked.err);
  });
  return package;
}

struct PackagedFile {
  std::string path;  // below the root
  mode_t mode;
  bool operator==(const PackagedFile&) const = default;
};

std::ostream& operator<<(std::ostream& os, const PackagedFile& f) {
  return os << f.path << " " << std::oct << f.mode << std::dec;
}

// Every file below the root that is not a directory, in path order.
std::vector<PackagedFile> FilesBelow(const std::string& root) {
  std::vector<PackagedFile> files;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
    if (entry.is_directory() && !entry.is_symlink()) continue;
    struct stat st {};
    ::lstat(entry.path().c_str(), &st);
    files.push_back({fs::relative(entry.path(), root).string(), st.st_mode & kPermissionBits});
  }
  std::sort(files.begin(), files.end(),
            [](const PackagedFile& a, const PackagedFile& b) { return a.path < b.path; });
  return files;
}

TEST(Package, HoldsEveryFileWhereTheLayoutSays) {
  const std::vector<PackagedFile> expected{
      {"usr/bin/comtoexe", kProgramMode},
      {"usr/bin/lzexe", kProgramMode},
      {"usr/bin/packdesk", kProgramMode},
      {"usr/bin/pakscan", kProgramMode},
      {"usr/bin/unlzexe", kProgramMode},
      {"usr/bin/upackexe", kProgramMode},
      {"usr/libexec/packdesk/command.com", kProgramMode},
      {"usr/share/bash-completion/completions/packdesk", kDataMode},
      {"usr/share/bash-completion/completions/pakscan", kDataMode},
      {"usr/share/man/man1/comtoexe.1", kDataMode},
      {"usr/share/man/man1/lzexe.1", kDataMode},
      {"usr/share/man/man1/packdesk.1", kDataMode},
      {"usr/share/man/man1/pakscan.1", kDataMode},
      {"usr/share/man/man1/unlzexe.1", kDataMode},
      {"usr/share/man/man1/upackexe.1", kDataMode},
  };
  EXPECT_EQ(FilesBelow(Package().root), expected);
}

TEST(Package, ControlNamesThePackageItsVersionAndLibvterm) {
  const e2e::HeadlessRun fields =
      RunTool({DPKG_DEB, "-f", Package().deb, "Package", "Version", "Depends"}, "/");
  ASSERT_EQ(fields.status, 0) << fields.err;
  std::map<std::string, std::string> control;
  std::istringstream lines(fields.out);
  for (std::string line; std::getline(lines, line);) {
    const size_t colon = line.find(": ");
    if (colon != std::string::npos) control[line.substr(0, colon)] = line.substr(colon + 2);
  }
  EXPECT_EQ(control["Package"], "packdesk");
  EXPECT_EQ(control["Version"], PACKDESK_VERSION);
  // One entry of the comma-separated list, with or without a version constraint.
  std::vector<std::string> depends;
  std::istringstream entries(control["Depends"]);
  for (std::string entry; std::getline(entries, entry, ',');) {
    const size_t start = entry.find_first_not_of(' ');
    const size_t end = entry.find_first_of(" (", start);
    depends.push_back(entry.substr(start, end - start));
  }
  for (const char* library : {"libvterm0", "libtinfo6"}) {
    EXPECT_NE(std::find(depends.begin(), depends.end(), library), depends.end())
        << library << " in Depends: " << control["Depends"];
  }
}

// packdesk of the unpacked root, with a search path that holds that root's bin directory.
class FromTheRoot : public ::testing::Test {
 protected:
  std::string Bin() const { return Package().root + "/usr/bin"; }
  e2e::HeadlessRun Packdesk(const std::string& program, const std::string& path) {
    return RunTool({program, "prog"}, work_.path(),
                   {{"PATH", path + ":/usr/bin:/bin"}, {"COMSPEC", ""}, {"NO_COLOR", ""}});
  }
  // A program that compresses well, as PROG.EXE in the working directory; its bytes.
  std::string Prog() {
    work_.CopyIn(std::string(TESTDATA_DIR) + "/BIG.EXE", "PROG.EXE");
    return work_.Read("PROG.EXE");
  }
  e2e::Scratch work_;
};

TEST_F(FromTheRoot, PackdeskWithoutANameShowsItsUsage) {
  const e2e::HeadlessRun run = RunTool({Bin() + "/packdesk"}, work_.path());
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("Syntax:  PACKDESK"), std::string::npos) << run.out;
}

TEST_F(FromTheRoot, PackdeskCompressesThroughItsInterpreterInLibexec) {
  Prog();
  const e2e::HeadlessRun run = Packdesk(Bin() + "/packdesk", Bin());
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_EQ(e2e::Signature(work_.File("PROG.EXE")), "LZ91") << run.out;
}

// A packdesk with no interpreter beside it nor in its libexec does not take one from the search
// path, even one that holds command.com.
TEST_F(FromTheRoot, InterpreterIsNeverTakenFromTheSearchPath) {
  const std::string before = Prog();
  e2e::Scratch alone;
  fs::copy_file(Bin() + "/packdesk", alone.File("packdesk"));
  const std::string path = Package().root + "/usr/libexec/packdesk:" + Bin();
  const e2e::HeadlessRun run = Packdesk(alone.File("packdesk"), path);
  EXPECT_NE(run.status, 0) << run.out;
  EXPECT_EQ(work_.Read("PROG.EXE"), before) << run.out;
}

TEST(Package, ManualPagesRenderWithoutWarnings) {
  for (const std::string page :
       {"packdesk", "pakscan", "lzexe", "unlzexe", "upackexe", "comtoexe"}) {
    SCOPED_TRACE(page);
    const std::string file = Package().root + "/usr/share/man/man1/" + page + ".1";
    const e2e::HeadlessRun run =
        RunTool({MAN, "--warnings", "-E", "UTF-8", "-P", "cat", "-l", file}, "/",
                {{"LC_ALL", "C.UTF-8"}, {"MANWIDTH", "80"}});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_NE(run.out.find("EXIT STATUS"), std::string::npos) << run.out;
  }
}

// What the completion registered for the program offers for the words on the command line, the
// last one being completed; one offer a line, sorted.
std::string Offers(const std::string& dir, const std::vector<std::string>& words) {
  const std::string script = Package().root + "/usr/share/bash-completion/completions/" + words[0];
  std::vector<std::string> argv{BASH,
                                "--norc",
                                "--noprofile",
                                "-c",
                                R"sh(source "$0" || exit 1
read -ra spec <<<"$(complete -p "$1")" || exit 1
COMP_WORDS=("$@")
COMP_CWORD=$(($# - 1))
"${spec[2]}"
printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort)sh",
                                script};
  argv.insert(argv.end(), words.begin(), words.end());
  const e2e::HeadlessRun run = RunTool(argv, dir);
  return run.status == 0 ? run.out : "status " + std::to_string(run.status) + ": " + run.err;
}

TEST(Package, CompletionOffersProgramFilesDirectoriesAndSwitches) {
  e2e::Scratch dir;
  for (const char* name : {"PROG.EXE", "game.exe", "Tool.Com", "readme.txt", "old.exe.bak",
                           "two words.exe", "sub/INNER.EXE"}) {
    fs::create_directories(fs::path(dir.File(name)).parent_path());
    dir.Write(name, "");
  }
  struct Case {
    std::vector<std::string> words;
    std::string offers;
  };
  const Case cases[] = {
      {.words = {"packdesk", ""}, .offers = "PROG.EXE\nTool.Com\ngame.exe\nsub\ntwo words.exe\n"},
      {.words = {"packdesk", "g"}, .offers = "game.exe\n"},
      {.words = {"packdesk", "sub/"}, .offers = "sub/INNER.EXE\n"},
      {.words = {"packdesk", "PROG.EXE", ""}, .offers = "/U\n"},
      {.words = {"packdesk", "PROG.EXE", "/u"}, .offers = "/U\n"},
      {.words = {"packdesk", "PROG.EXE", "/U", ""}, .offers = "\n"},
      {.words = {"pakscan", ""}, .offers = "/A\n/C\n/U\nPROG.EXE\ngame.exe\nsub\ntwo words.exe\n"},
      {.words = {"pakscan", "sub/"}, .offers = "sub/INNER.EXE\n"},
      {.words = {"pakscan", "/A", "P"}, .offers = "PROG.EXE\n"},
  };
  for (const Case& c : cases) {
    std::string line;
    for (const std::string& w : c.words) line += "[" + w + "]";
    EXPECT_EQ(Offers(dir.path(), c.words), c.offers) << line;
  }
  // A word with a slash also completes names at the root, which differ from host to host.
  const std::string option = Offers(dir.path(), {"pakscan", "/c"});
  EXPECT_TRUE(option.starts_with("/C\n")) << option;
  EXPECT_EQ(option.find("/A\n"), std::string::npos) << option;
}

}  // namespace
}  // namespace install
