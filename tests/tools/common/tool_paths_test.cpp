// SPDX-License-Identifier: MIT
// The four tools on names from a Linux tree: directories with dots in their names, repeated
// slashes, "./" and "../", and a last component with two dots. Each tool's extension rule looks
// at the last component only: LZEXE adds .EXE to a last component without a dot (an extension
// given is kept), UPACKEXE drops a final .EXE and adds .EXE and .OLD, UNLZEXE and COMTOEXE take
// the names as they are. Only the file named changes.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "tests/support/scratch_dir.h"
#include "tests/tools/test_support.h"

namespace tools {
namespace {

namespace fs = std::filesystem;
using test::Bytes;

using test::kComtoexe;
using test::kLzexe;
using test::kUnlzexe;
using test::kUpackexe;

// Every regular file below `root`, by its path from there.
std::map<std::string, Bytes> Tree(const fs::path& root) {
  std::map<std::string, Bytes> files;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
    if (entry.is_regular_file()) {
      files[fs::relative(entry.path(), root).string()] = test::ReadBytes(entry.path());
    }
  }
  return files;
}

struct Case {
  const char* name;
  const std::string* binary;
  std::vector<std::string> args;
  std::string cwd;  // below the tree's root
  int status;
  std::vector<std::string> changed = {};  // the files that change, by their path from the root
  std::vector<std::string> made = {};     // the files that are made
};

// A tree of every kind of program in directories and names with dots; each tool finds its kind.
void MakeTree(const fs::path& root) {
  const std::vector<std::pair<std::string, const Bytes*>> files = {
      {"work/keen.v1/KEEN.EXE", &test::PlainProgram()},
      {"work/keen.v1/PACKED.EXE", &test::PackedProgram()},
      {"work/keen.v1/LZ.EXE", &test::CompressedProgram()},
      {"work/keen.v1/KEEN.COM", &test::ComProgram()},
      {"work/GAME.V1:2", &test::PlainProgram()},
      {"work/ftp.example.com/GAME.EXE", &test::PlainProgram()},
      {"work/GAME.V1.EXE", &test::PlainProgram()},
      {"work/PACK.V1.EXE", &test::PackedProgram()},
      {"work/KEEN.EXE", &test::PlainProgram()},  // what a name cut at the first dot finds
      {"work/PACK.EXE", &test::PackedProgram()},
  };
  for (const auto& [name, data] : files) {
    fs::create_directories((root / name).parent_path());
    test::WriteBytes(root / name, *data);
  }
  fs::create_directory(root / "work/sub");
}

// Runs each case in a fresh tree and checks that exactly its files changed or were made.
void RunCases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::ScratchDir dir;
    MakeTree(dir.path());
    const std::map<std::string, Bytes> before = Tree(dir.path());
    const test::ToolRun run = test::RunTool(*c.binary, c.args, dir.path() / c.cwd);
    EXPECT_EQ(run.exit_code, c.status) << run.output;
    const std::map<std::string, Bytes> after = Tree(dir.path());
    for (const auto& [name, data] : after) {
      const bool made = std::find(c.made.begin(), c.made.end(), name) != c.made.end();
      const bool changed = std::find(c.changed.begin(), c.changed.end(), name) != c.changed.end();
      EXPECT_EQ(before.contains(name), !made) << name;
      if (before.contains(name)) {
        EXPECT_EQ(before.at(name) != data, changed) << name;
      }
    }
    EXPECT_EQ(after.size(), before.size() + c.made.size());
  }
}

TEST(ToolPaths, LzexeChangesOnlyTheFileNamed) {
  RunCases({
      {.name = "lzexe, a directory with a dot",
       .binary = &kLzexe,
       .args = {"KEEN.V1/KEEN"},
       .cwd = "work",
       .status = 0,
       .changed = {"work/keen.v1/KEEN.EXE"}},
      {.name = "lzexe, ./ and a repeated slash",
       .binary = &kLzexe,
       .args = {"./keen.v1//keen"},
       .cwd = "work",
       .status = 0,
       .changed = {"work/keen.v1/KEEN.EXE"}},
      {.name = "lzexe, ../",
       .binary = &kLzexe,
       .args = {"../KEEN.V1/KEEN.EXE"},
       .cwd = "work/sub",
       .status = 0,
       .changed = {"work/keen.v1/KEEN.EXE"}},
      {.name = "lzexe, .COM in a directory name",
       .binary = &kLzexe,
       .args = {"FTP.EXAMPLE.COM/GAME"},
       .cwd = "work",
       .status = 0,
       .changed = {"work/ftp.example.com/GAME.EXE"}},
      {.name = "lzexe, two dots in the name",
       .binary = &kLzexe,
       .args = {"GAME.V1.EXE"},
       .cwd = "work",
       .status = 0,
       .changed = {"work/GAME.V1.EXE"}},
      {.name = "lzexe, a colon after the dot is part of the extension",
       .binary = &kLzexe,
       .args = {"GAME.V1:2"},
       .cwd = "work",
       .status = 0,
       .changed = {"work/GAME.V1:2"}},
      {.name = "lzexe, an extension given is kept: GAME.V1 is no GAME.V1.EXE",
       .binary = &kLzexe,
       .args = {"GAME.V1"},
       .cwd = "work",
       .status = 2},
  });
}

TEST(ToolPaths, TheOtherToolsChangeOnlyTheFileNamed) {
  RunCases({
      {.name = "upackexe, a directory with a dot",
       .binary = &kUpackexe,
       .args = {"KEEN.V1/PACKED"},
       .cwd = "work",
       .status = 0,
       .changed = {"work/keen.v1/PACKED.EXE"},
       .made = {"work/keen.v1/PACKED.OLD"}},
      {.name = "upackexe, ../ and a repeated slash, .EXE given",
       .binary = &kUpackexe,
       .args = {"..//KEEN.V1/./PACKED.EXE"},
       .cwd = "work/sub",
       .status = 0,
       .changed = {"work/keen.v1/PACKED.EXE"},
       .made = {"work/keen.v1/PACKED.OLD"}},
      {.name = "upackexe, two dots in the name, without its .EXE",
       .binary = &kUpackexe,
       .args = {"PACK.V1"},
       .cwd = "work",
       .status = 0,
       .changed = {"work/PACK.V1.EXE"},
       .made = {"work/PACK.V1.OLD"}},
      {.name = "upackexe, two dots in the name, with its .EXE; a new name is spelt as given",
       .binary = &kUpackexe,
       .args = {"pack.v1.exe"},
       .cwd = "work",
       .status = 0,
       .changed = {"work/PACK.V1.EXE"},
       .made = {"work/pack.v1.OLD"}},
      {.name = "unlzexe, both names in a directory with a dot",
       .binary = &kUnlzexe,
       .args = {"./KEEN.V1/LZ.EXE", "keen.v1//OUT.EXE"},
       .cwd = "work",
       .status = 0,
       .made = {"work/keen.v1/OUT.EXE"}},
      {.name = "comtoexe, from ../",
       .binary = &kComtoexe,
       .args = {"../KEEN.V1/KEEN.COM", "../keen.v1/KEEN.V2.EXE"},
       .cwd = "work/sub",
       .status = 0,
       .made = {"work/keen.v1/KEEN.V2.EXE"}},
  });
}

}  // namespace
}  // namespace tools
