// SPDX-License-Identifier: MIT
// The Debian package of the build, made with cpack from this build tree and unpacked with
// dpkg -x by the fixture install_package: every file where the layout puts it, the control
// fields, lintian's verdict, the copyright file and the changelog, packdesk run from that root
// finding its command interpreter in libexec, the manual pages and the shell completion.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "session.h"
#include "terminal.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr mode_t kProgramMode = 0755;
constexpr mode_t kDataMode = 0644;
constexpr mode_t kPermissionBits = 07777;

// The package that the fixture install_package made and unpacked (make_package.cmake).
struct Unpacked {
  std::string deb;
  std::string root;
};

HeadlessRun RunTool(const std::vector<std::string>& argv, const std::string& dir,
                    const std::map<std::string, std::string>& env = {}) {
  return RunHeadless(argv, dir, env, "", 60s);
}

const Unpacked& Package() {
  static const Unpacked package = [] {
    Unpacked found{.deb = "", .root = PACKAGE_DIR "/root"};
    if (fs::is_directory(PACKAGE_DIR "/out")) {
      for (const fs::directory_entry& entry : fs::directory_iterator(PACKAGE_DIR "/out")) {
        if (entry.path().extension() == ".deb") found.deb = entry.path();
      }
    }
    if (found.deb.empty() || !fs::is_directory(found.root)) {
      throw std::runtime_error("no package in " PACKAGE_DIR
                               ": ctest's install.make_package makes it (ctest -R install)");
    }
    return found;
  }();
  return package;
}

// A file of the unpacked package, whole.
std::string ReadPackaged(const std::string& path) {
  std::ifstream in(Package().root + "/" + path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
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
      {"usr/share/bash-completion/completions/comtoexe", kDataMode},
      {"usr/share/bash-completion/completions/lzexe", kDataMode},
      {"usr/share/bash-completion/completions/packdesk", kDataMode},
      {"usr/share/bash-completion/completions/pakscan", kDataMode},
      {"usr/share/bash-completion/completions/unlzexe", kDataMode},
      {"usr/share/bash-completion/completions/upackexe", kDataMode},
      {"usr/share/doc/packdesk/changelog.gz", kDataMode},
      {"usr/share/doc/packdesk/copyright", kDataMode},
      {"usr/share/lintian/overrides/packdesk", kDataMode},
      {"usr/share/man/man1/comtoexe.1.gz", kDataMode},
      {"usr/share/man/man1/lzexe.1.gz", kDataMode},
      {"usr/share/man/man1/packdesk.1.gz", kDataMode},
      {"usr/share/man/man1/pakscan.1.gz", kDataMode},
      {"usr/share/man/man1/unlzexe.1.gz", kDataMode},
      {"usr/share/man/man1/upackexe.1.gz", kDataMode},
  };
  EXPECT_EQ(FilesBelow(Package().root), expected);
}

// The control file's fields by name; a continuation line joins its field's value after a newline.
std::map<std::string, std::string> ControlFields(const std::string& deb) {
  const HeadlessRun fields = RunTool({DPKG_DEB, "-f", deb}, "/");
  EXPECT_EQ(fields.status, 0) << fields.err;
  std::map<std::string, std::string> control;
  std::string name;
  std::istringstream lines(fields.out);
  for (std::string line; std::getline(lines, line);) {
    const size_t colon = line.find(": ");
    if (line.starts_with(" ") && !name.empty()) {
      control[name] += "\n" + line;
    } else if (colon != std::string::npos) {
      name = line.substr(0, colon);
      control[name] = line.substr(colon + 2);
    }
  }
  return control;
}

TEST(Package, ControlFieldsNameThePackageItsMaintainerAndItsPlace) {
  std::map<std::string, std::string> control = ControlFields(Package().deb);
  const std::pair<std::string, std::string> expected[] = {
      {"Package", "packdesk"}, {"Version", PACKDESK_VERSION}, {"Maintainer", PACKDESK_MAINTAINER},
      {"Section", "utils"},    {"Priority", "optional"},      {"Homepage", ""},
  };
  for (const auto& [field, value] : expected) EXPECT_EQ(control[field], value) << field;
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

// Errors and warnings fail; the tags the package overrides come with their reasons, and an
// override that no tag uses any more is reported too.
TEST(Package, LintianFindsNoErrorNorWarning) {
  const HeadlessRun run =
      RunTool({LINTIAN, "--fail-on", "error,warning", "--display-info", Package().deb}, "/");
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  for (const char* tag : {"unused-override", "mismatched-override"}) {
    EXPECT_EQ(run.out.find(tag), std::string::npos) << run.out;
  }
}

// The paragraph of the copyright file that begins with the line, as text again: its lines
// without their leading blank, " ." as an empty line.
std::string CopyrightParagraph(const std::string& copyright, const std::string& first_line) {
  const std::string opening = "\n\n" + first_line + "\n";
  const size_t start = copyright.find(opening);
  if (start == std::string::npos) return "no paragraph " + first_line;
  std::string text;
  std::istringstream lines(copyright.substr(start + opening.size()));
  for (std::string line; std::getline(lines, line) && line.starts_with(" ");) {
    text += (line == " ." ? "" : line.substr(1)) + "\n";
  }
  return text;
}

TEST(Package, CopyrightFileCarriesTheLicenceOfTheSource) {
  std::ifstream in(PACKDESK_SOURCE_DIR "/LICENSE");
  const std::string licence{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const std::string copyright = ReadPackaged("usr/share/doc/packdesk/copyright");
  EXPECT_TRUE(copyright.starts_with(
      "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"))
      << copyright;
  EXPECT_NE(licence.find("Copyright (c) 2026 the PACKDESK authors\n"), std::string::npos);
  EXPECT_NE(copyright.find("\nFiles: *\nCopyright: 2026 the PACKDESK authors\nLicense: Expat\n"),
            std::string::npos)
      << copyright;
  const size_t permission = licence.find("Permission is hereby granted");
  ASSERT_NE(permission, std::string::npos) << licence;
  EXPECT_EQ(CopyrightParagraph(copyright, "License: Expat"), licence.substr(permission));
}

TEST(Package, ChangelogTellsOfThisVersionByTheMaintainer) {
  const HeadlessRun run =
      RunTool({GZIP, "-dc", Package().root + "/usr/share/doc/packdesk/changelog.gz"}, "/");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(run.out.starts_with("packdesk (" PACKDESK_VERSION ") unstable; urgency=medium\n"))
      << run.out;
  EXPECT_NE(run.out.find("\n -- " PACKDESK_MAINTAINER "  "), std::string::npos) << run.out;
}

// gzip's header: no file name, no time (so the same text gives the same bytes), and the mark of
// the best compression.
TEST(Package, CompressedFilesCarryNeitherNameNorTime) {
  constexpr unsigned char kNameFlag = 0x08;
  constexpr unsigned char kBestCompression = 2;
  struct GzipHeader {
    unsigned char id[2];     // 0: 1Fh 8Bh
    unsigned char method;    // 2: 8, deflate
    unsigned char flags;     // 3
    unsigned char mtime[4];  // 4: seconds since 1970, 0 for none
    unsigned char extra;     // 8: 2 for the best compression
    unsigned char system;    // 9
  };
  static_assert(sizeof(GzipHeader) == 10);
  for (const PackagedFile& file : FilesBelow(Package().root)) {
    if (!file.path.ends_with(".gz")) continue;
    SCOPED_TRACE(file.path);
    const std::string bytes = ReadPackaged(file.path);
    ASSERT_GE(bytes.size(), sizeof(GzipHeader));
    GzipHeader header{};
    std::memcpy(&header, bytes.data(), sizeof header);
    EXPECT_EQ(header.id[0], 0x1F);
    EXPECT_EQ(header.id[1], 0x8B);
    EXPECT_EQ(header.flags & kNameFlag, 0);
    EXPECT_EQ(std::string(header.mtime, header.mtime + 4), std::string(4, '\0'));
    EXPECT_EQ(header.extra, kBestCompression);
  }
}

// packdesk of the unpacked root, with a search path that holds that root's bin directory.
class FromTheRoot : public ::testing::Test {
 protected:
  std::string Bin() const { return Package().root + "/usr/bin"; }
  HeadlessRun Packdesk(const std::string& program, const std::string& path) {
    return RunTool({program, "prog"}, work_.path(),
                   {{"PATH", path + ":/usr/bin:/bin"}, {"COMSPEC", ""}, {"NO_COLOR", ""}});
  }
  // A program that compresses well, as PROG.EXE in the working directory; its bytes.
  std::string Prog() {
    work_.CopyIn(std::string(TESTDATA_DIR) + "/BIG.EXE", "PROG.EXE");
    return work_.Read("PROG.EXE");
  }
  testsupport::ScratchDir work_;
};

TEST_F(FromTheRoot, PackdeskWithoutANameShowsItsUsage) {
  const HeadlessRun run = RunTool({Bin() + "/packdesk"}, work_.path());
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("Syntax:  PACKDESK"), std::string::npos) << run.out;
}

TEST_F(FromTheRoot, PackdeskCompressesThroughItsInterpreterInLibexec) {
  Prog();
  const HeadlessRun run = Packdesk(Bin() + "/packdesk", Bin());
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_EQ(Signature(work_.File("PROG.EXE")), "LZ91") << run.out;
}

// A packdesk with no interpreter beside it nor in its libexec does not take one from the search
// path, even one that holds command.com.
TEST_F(FromTheRoot, InterpreterIsNeverTakenFromTheSearchPath) {
  const std::string before = Prog();
  testsupport::ScratchDir alone;
  fs::copy_file(Bin() + "/packdesk", alone.File("packdesk"));
  const std::string path = Package().root + "/usr/libexec/packdesk:" + Bin();
  const HeadlessRun run = Packdesk(alone.File("packdesk"), path);
  EXPECT_NE(run.status, 0) << run.out;
  EXPECT_EQ(work_.Read("PROG.EXE"), before) << run.out;
}

TEST(Package, ManualPagesRenderWithoutWarnings) {
  for (const std::string& page : InstalledPrograms()) {
    SCOPED_TRACE(page);
    const std::string file = Package().root + "/usr/share/man/man1/" + page + ".1.gz";
    const HeadlessRun run = RunTool({MAN, "--warnings", "-E", "UTF-8", "-P", "cat", "-l", file},
                                    "/", {{"LC_ALL", "C.UTF-8"}, {"MANWIDTH", "80"}});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_NE(run.out.find("EXIT STATUS"), std::string::npos) << run.out;
  }
}

// The loader sources the completion file named after the program being completed; each one
// installed completes its own program (tests/completion tests what the completion offers).
TEST(Package, EachProgramsCompletionFileCompletesIt) {
  for (const std::string& program : InstalledPrograms()) {
    const std::string file = Package().root + "/usr/share/bash-completion/completions/" + program;
    const HeadlessRun run = RunTool({BASH, "--norc", "--noprofile", "-c",
                                     R"sh(source "$0" || exit 1
read -ra spec <<<"$(complete -p "$1")" || exit 1
COMP_WORDS=("$1" --vers)
COMP_CWORD=1
"${spec[2]}"
printf '%s\n' "${COMPREPLY[@]}")sh",
                                     file, program},
                                    "/");
    EXPECT_EQ(run.out, "--version\n") << program << ": " << run.err;
  }
}

}  // namespace
}  // namespace e2e
