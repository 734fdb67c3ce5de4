// SPDX-License-Identifier: MIT
// The bash completion of the six programs, as bash runs it: the script sourced, COMP_WORDS and
// COMP_CWORD set as bash sets them for a command line, the function the script registered for
// the program called, COMPREPLY and the completion options it chose read back. The words are
// completed in a directory of sample files.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "dosname/letter_case.h"
#include "terminal.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;

// What the completion offers for a command line and the options it sets with compopt, each one a
// line, sorted; anything bash says on standard error lands among the options.
struct Completed {
  std::string offers;
  std::string options;
};

Completed Complete(const std::string& dir, const std::vector<std::string>& words) {
  std::vector<std::string> argv{BASH,
                                "--norc",
                                "--noprofile",
                                "-c",
                                R"sh(source "$0" || exit 1
compopt() { printf '%s\n' "$*" >>"$options"; }
read -ra spec <<<"$(complete -p "${1##*/}")" || exit 1
COMP_WORDS=("$@")
COMP_CWORD=$(($# - 1))
options=$(mktemp)
"${spec[2]}"
((${#COMPREPLY[@]})) && printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort
LC_ALL=C sort -u "$options" >&2
rm -f "$options")sh",
                                COMPLETION_SCRIPT};
  argv.insert(argv.end(), words.begin(), words.end());
  const HeadlessRun run = RunHeadless(argv, dir, {}, "", 30s);
  if (run.status != 0) return {"status " + std::to_string(run.status), run.err};
  return {run.out, run.err};
}

// The command line as the test prints it: each word in brackets.
std::string Line(const std::vector<std::string>& words) {
  std::string line;
  for (const std::string& w : words) line += "[" + w + "]";
  return line;
}

// What the EXE-file completion offers for "/" and the start of a name from this machine's root,
// which the test does not choose: the EXE files that begin so, or else the directories.
std::vector<std::string> RootExeOffers(const std::string& start) {
  std::vector<std::string> files;
  std::vector<std::string> directories;
  for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(
           "/", std::filesystem::directory_options::skip_permission_denied)) {
    const std::string name = entry.path().filename().string();
    if (!name.starts_with(start)) continue;
    std::error_code error;
    if (entry.is_directory(error)) {
      directories.push_back("/" + name);
    } else if (name.size() > 4 && dosname::AsciiUpperText(name.substr(name.size() - 4)) == ".EXE") {
      files.push_back("/" + name);
    }
  }
  return files.empty() ? directories : files;
}

// The offers as the completion prints them: one a line, in byte order.
std::string Lines(std::vector<std::string> offers) {
  std::sort(offers.begin(), offers.end());
  std::string lines;
  for (const std::string& offer : offers) lines += offer + "\n";
  return lines;
}

constexpr char kFiles[] = "-o filenames\n";
constexpr char kNoSpace[] = "-o nospace\n";

class Completion : public ::testing::Test {
 protected:
  Completion() {
    for (const char* name : {"PROG.EXE", "game.exe", "game.com", "Tool.Com", "HELLO.COM", "old.com",
                             "OLD.EXE", "readme.txt", "old.exe.bak", "two words.exe", "--odd.exe",
                             "sub/INNER.EXE", "sub/deeper/LAST.EXE"}) {
      dir_.Write(name, "");
    }
  }
  struct Case {
    std::vector<std::string> words;  // the last one is completed
    std::string offers;
    std::string options = "";  // none set
  };
  void Expect(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
      const Completed got = Complete(dir_.path(), c.words);
      EXPECT_EQ(got.offers, c.offers) << Line(c.words);
      EXPECT_EQ(got.options, c.options) << Line(c.words);
    }
  }
  testsupport::ScratchDir dir_;
};

// EXE and COM files, in any letter case; a directory only as a step, when no such file matches.
TEST_F(Completion, PackdeskTakesAProgramThenItsSwitch) {
  Expect({
      {.words = {"packdesk", ""},
       .offers = "--odd.exe\nHELLO.COM\nOLD.EXE\nPROG.EXE\nTool.Com\ngame.com\ngame.exe\nold.com\n"
                 "two words.exe\n",
       .options = kFiles},
      {.words = {"packdesk", "g"}, .offers = "game.com\ngame.exe\n", .options = kFiles},
      {.words = {"packdesk", "s"}, .offers = "sub\n", .options = kFiles},
      {.words = {"packdesk", "sub/"}, .offers = "sub/INNER.EXE\n", .options = kFiles},
      {.words = {"packdesk", "sub/d"}, .offers = "sub/deeper\n", .options = kFiles},
      {.words = {"packdesk", "r"}, .offers = "", .options = kFiles},
      {.words = {"packdesk", "PROG.EXE", ""}, .offers = "/U\n"},
      {.words = {"packdesk", "PROG.EXE", "/u"}, .offers = "/U\n"},
      {.words = {"packdesk", "PROG.EXE", "/U", ""}, .offers = ""},
      {.words = {"packdesk", "--"}, .offers = "--help\n--version\n"},
      {.words = {"packdesk", "--v"}, .offers = "--version\n"},
      {.words = {"packdesk", "--help", ""}, .offers = ""},
      {.words = {"packdesk", "--", "--"}, .offers = "--odd.exe\n", .options = kFiles},
      {.words = {"packdesk", "--", "--odd.exe", ""}, .offers = "/U\n"},
  });
}

// The DOS listing takes a file specification and a switch in either order; any long option
// makes it a scan of host files and directories, where a switch counts only before "--".
TEST_F(Completion, PakscanTakesASpecificationOrHostPaths) {
  const std::string other_paths =
      "HELLO.COM\nOLD.EXE\nPROG.EXE\nTool.Com\ngame.com\ngame.exe\nold.com\nold.exe.bak\n"
      "readme.txt\nsub\ntwo words.exe\n";
  Expect({
      {.words = {"pakscan", ""},
       .offers = "--odd.exe\n/A\n/C\n/U\nOLD.EXE\nPROG.EXE\ngame.exe\ntwo words.exe\n",
       .options = kFiles},
      {.words = {"pakscan", "s"}, .offers = "sub\n", .options = kFiles},
      {.words = {"pakscan", "sub/"}, .offers = "sub/INNER.EXE\n", .options = kFiles},
      {.words = {"pakscan", "/A", "P"}, .offers = "PROG.EXE\n", .options = kFiles},
      // A word of "/" and a letter is a switch, and also the start of an absolute path.
      {.words = {"pakscan", "PROG.EXE", "/c"},
       .offers =
           [] {
             std::vector<std::string> offers = RootExeOffers("c");
             offers.emplace_back("/C");
             return Lines(offers);
           }(),
       .options = kFiles},
      {.words = {"pakscan", "--", "--o"}, .offers = "--odd.exe\n", .options = kFiles},
      {.words = {"pakscan", "--"},
       .offers = "--archives\n--files-from=\n--follow\n--format=\n--hash\n--help\n--null\n"
                 "--recursive\n--summary\n--version\n"},
      {.words = {"pakscan", "--files-from=r"},
       .offers = "--files-from=readme.txt\n",
       .options = kNoSpace},
      {.words = {"pakscan", "--fo"}, .offers = "--follow\n--format=\n"},
      {.words = {"pakscan", "--form"}, .offers = "--format=\n", .options = kNoSpace},
      {.words = {"pakscan", "--rec"}, .offers = "--recursive\n"},
      // bash breaks "--format=j" into "--format", "=", "j" and replaces only what follows "=".
      {.words = {"pakscan", "--format", "="}, .offers = "json\ntsv\n"},
      {.words = {"pakscan", "--format", "=", "j"}, .offers = "json\n"},
      {.words = {"pakscan", "--format", "=", "x"}, .offers = ""},
      // Without "=" among the word breaks the word stays whole, and so does the offer.
      {.words = {"pakscan", "--format=t"}, .offers = "--format=tsv\n"},
      {.words = {"pakscan", "--recursive", ""},
       .offers = "--odd.exe\n/A\n/C\n/U\n" + other_paths,
       .options = kFiles},
      {.words = {"pakscan", "--recursive", "s"}, .offers = "sub\n", .options = kFiles},
      {.words = {"pakscan", "--format", "=", "tsv", "r"},
       .offers = "readme.txt\n",
       .options = kFiles},
      {.words = {"pakscan", "--follow", "/C", "o"},
       .offers = "old.com\nold.exe.bak\n",
       .options = kFiles},
      {.words = {"pakscan", "--recursive", "--", ""},
       .offers = "--odd.exe\n" + other_paths,
       .options = kFiles},
      {.words = {"pakscan", "--version", ""}, .offers = ""},
  });
}

TEST_F(Completion, LzexeAndUpackexeTakeOneExeFile) {
  for (const char* program : {"lzexe", "upackexe"}) {
    SCOPED_TRACE(program);
    Expect({
        {.words = {program, ""},
         .offers = "--odd.exe\nOLD.EXE\nPROG.EXE\ngame.exe\ntwo words.exe\n",
         .options = kFiles},
        {.words = {program, "sub/"}, .offers = "sub/INNER.EXE\n", .options = kFiles},
        {.words = {program, "PROG.EXE", ""}, .offers = ""},
    });
  }
  Expect({
      {.words = {"lzexe", "--"}, .offers = "--help\n--version\n"},
      {.words = {"upackexe", "--"}, .offers = "--help\n--in-place\n--output-dir=\n--version\n"},
      {.words = {"upackexe", "--in-place", "PROG.EXE", "g"},
       .offers = "game.exe\n",
       .options = kFiles},
  });
}

// Two EXE files, or with --test any number of host files of any name.
TEST_F(Completion, UnlzexeTakesASourceAndATargetOrFilesToTest) {
  Expect({
      {.words = {"unlzexe", "g"}, .offers = "game.exe\n", .options = kFiles},
      {.words = {"unlzexe", "PROG.EXE", "O"}, .offers = "OLD.EXE\n", .options = kFiles},
      {.words = {"unlzexe", "PROG.EXE", "OUT.EXE", ""}, .offers = ""},
      {.words = {"unlzexe", "--"},
       .offers = "--format=\n--help\n--in-place\n--output-dir=\n--test\n--version\n"},
      {.words = {"unlzexe", "--format", "="}, .offers = "json\ntsv\n"},
      {.words = {"unlzexe", "--output-dir=s"},
       .offers = "--output-dir=sub/\n",
       .options = kNoSpace},
      {.words = {"unlzexe", "--output-dir", "=", "s"}, .offers = "sub/\n", .options = kNoSpace},
      {.words = {"unlzexe", "--in-place", "PROG.EXE", "g"},
       .offers = "game.exe\n",
       .options = kFiles},
      {.words = {"unlzexe", "--output-dir=sub", "PROG.EXE", "OLD.EXE", "g"},
       .offers = "game.exe\n",
       .options = kFiles},
      {.words = {"unlzexe", "--t"}, .offers = "--test\n"},
      {.words = {"unlzexe", "--test", "o"}, .offers = "old.com\nold.exe.bak\n", .options = kFiles},
      {.words = {"unlzexe", "--test", "PROG.EXE", "r"},
       .offers = "readme.txt\n",
       .options = kFiles},
      {.words = {"unlzexe", "--test", "s"}, .offers = "sub\n", .options = kFiles},
      {.words = {"unlzexe", "PROG.EXE", "--test", "r"},
       .offers = "readme.txt\n",
       .options = kFiles},
  });
}

// A COM file, then the EXE name made from it, which must not be taken in any letter case.
TEST_F(Completion, ComtoexeTakesAComFileThenTheNewExeName) {
  Expect({
      {.words = {"comtoexe", ""},
       .offers = "HELLO.COM\nTool.Com\ngame.com\nold.com\n",
       .options = kFiles},
      {.words = {"comtoexe", "HELLO.COM", ""}, .offers = "HELLO.EXE\n", .options = kFiles},
      {.words = {"comtoexe", "HELLO.COM", "H"}, .offers = "HELLO.EXE\n", .options = kFiles},
      {.words = {"comtoexe", "HELLO.COM", "X"}, .offers = "", .options = kFiles},
      {.words = {"comtoexe", "Tool.Com", ""}, .offers = "Tool.EXE\n", .options = kFiles},
      {.words = {"comtoexe", "game.com", ""}, .offers = ""},
      {.words = {"comtoexe", "old.com", ""}, .offers = ""},
      {.words = {"comtoexe", "HELLO.COM", "HELLO.EXE", ""}, .offers = ""},
      {.words = {"comtoexe", "--"}, .offers = "--help\n--version\n"},
  });
}

// The program named by its path completes as by its name.
TEST_F(Completion, AProgramNamedByItsPathCompletesAsByItsName) {
  Expect({
      {.words = {"/usr/bin/unlzexe", "--t"}, .offers = "--test\n"},
      {.words = {"./pakscan", "--rec"}, .offers = "--recursive\n"},
  });
}

}  // namespace
}  // namespace e2e
