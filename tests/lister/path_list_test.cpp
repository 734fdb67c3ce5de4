// SPDX-License-Identifier: MIT
// Scans fed a list of paths (--files-from, --null): the separators, a directory in the list
// walked, names with a line feed, a list that cannot be read, and records ended by NUL.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "lister/exit_status.h"
#include "lister_fixture.h"

namespace pakscan {
namespace {

using test::ReadFile;

using namespace std::string_literals;

// The lists, each with the arguments it is read with and what the scan gives.
struct ListCase {
  const char* name;
  // Written as it stands to the file LIST. NUL can be part of it: the entries with \0 use the s
  // suffix, which keeps the literal's full length where a plain literal would be cut at its first
  // NUL.
  std::string list;
  // Goes into a shell command unquoted, so spaces separate the arguments and shell characters
  // would take effect.
  std::string args;
  int status;
  std::string out;
  std::string err;
};
// The expected records rest on the files that ListsOfPaths makes once for all the cases; another
// EXE under tree would change the recursive one.
const ListCase kListCases[] = {
    {.name = "lines, empty ones passed over, the last without its line feed",
     .list = "A.EXE\n\n\ntree/B.EXE",
     .args = "--files-from=-",
     .status = kScanAllRead,
     .out = "A.EXE: lzexe 0.91\ntree/B.EXE: plain\n",
     .err = ""},
    {.name = "a directory in the list is walked as one on the command line",
     .list = "tree\n",
     .args = "--recursive --files-from=-",
     .status = kScanAllRead,
     .out = "tree/B.EXE: plain\ntree/sub/C.EXE: lzexe 0.90\n",
     .err = ""},
    {.name = "the command line's paths first, then the list's",
     .list = "A.EXE\n",
     .args = "--files-from=- tree/B.EXE",
     .status = kScanAllRead,
     .out = "tree/B.EXE: plain\nA.EXE: lzexe 0.91\n",
     .err = ""},
    {.name = "a CR before the line feed is part of the name",
     .list = "cr.EXE\r\n",
     .args = "--files-from=-",
     .status = kScanAllRead,
     .out = "cr.EXE\\r: plain\n",
     .err = ""},
    {.name = "NUL-separated: a line feed is part of a name; TSV records end with NUL",
     .list = "line\nfeed.EXE\0A.EXE\0"s,
     .args = "--null --format=tsv --files-from=-",
     .status = kScanAllRead,
     .out = "path\tkind\tversion\tsize\tflags\toverlay\treason\0"
            "line\\nfeed.EXE\tplain\t\t64\t\t0\t\0"
            "A.EXE\tlzexe\t0.91\t64\t\t0\t\0"s,
     .err = ""},
    {.name = "NUL-separated into text records ended by NUL",
     .list = "A.EXE\0"s,
     .args = "--null --files-from=-",
     .status = kScanAllRead,
     .out = "A.EXE: lzexe 0.91\0"s,
     .err = ""},
    {.name = "JSON Lines keep their line feeds",
     .list = "A.EXE\0"s,
     .args = "--null --format=json --files-from=-",
     .status = kScanAllRead,
     .out = "{\"path\":\"A.EXE\",\"kind\":\"lzexe\",\"version\":\"0.91\",\"size\":64,"
            "\"flags\":[],\"overlay\":0,\"reason\":\"\"}\n",
     .err = ""},
    {.name = "a path of the list that is missing, and the scan goes on",
     .list = "NOSUCH\nA.EXE\n",
     .args = "--format=tsv --files-from=-",
     .status = kScanSomeUnread,
     .out = "path\tkind\tversion\tsize\tflags\toverlay\treason\n"
            "NOSUCH\terror\t\t0\t\t0\tNo such file or directory\n"
            "A.EXE\tlzexe\t0.91\t64\t\t0\t\n",
     .err = "pakscan: NOSUCH: No such file or directory\n"},
    {.name = "a list that cannot be opened, after the paths given",
     .list = "",
     .args = "--format=tsv --files-from=NOLIST A.EXE",
     .status = kScanSomeUnread,
     .out = "path\tkind\tversion\tsize\tflags\toverlay\treason\n"
            "A.EXE\tlzexe\t0.91\t64\t\t0\t\n"
            "NOLIST\terror\t\t0\t\t0\tNo such file or directory\n",
     .err = "pakscan: NOLIST: No such file or directory\n"},
    {.name = "an empty list scans nothing, not the current directory",
     .list = "",
     .args = "--files-from=-",
     .status = kScanAllRead,
     .out = "",
     .err = ""},
    {.name = "a list named by its file",
     .list = "",
     .args = "--files-from=tree/../LIST2",
     .status = kScanAllRead,
     .out = "A.EXE: lzexe 0.91\n",
     .err = ""},
};

class PathListTest : public test::ListerTest {
 protected:
  struct Ended {
    // Stays -1, which matches no exit status, when the shell did not exit normally.
    int status = -1;
    std::string out;
    std::string err;
  };
  // The built program with `args` in the scratch directory, the file LIST as standard input.
  Ended Run(const std::string& args) {
    // The redirections belong to the program alone and are made after the cd, so LIST, OUT and ERR
    // are those of the scratch directory. A relative PAKSCAN_PATH would be looked up from there
    // too.
    const std::string command =
        "cd '" + dir.string() + "' && " + PAKSCAN_PATH + " " + args + " < LIST > OUT 2> ERR";
    const int status = std::system(command.c_str());
    Ended ended;
    if (WIFEXITED(status)) ended.status = WEXITSTATUS(status);
    ended.out = ReadFile(dir / "OUT");
    ended.err = ReadFile(dir / "ERR");
    return ended;
  }
};

TEST_F(PathListTest, ListsOfPaths) {
  MakeExe("A.EXE", "LZ91");
  MakeExe("tree/B.EXE", "");
  MakeExe("tree/sub/C.EXE", "LZ09");
  // Only a list read with --null can name this file: in a list of lines its name would split into
  // "line" and "feed.EXE".
  MakeExe("line\nfeed.EXE", "");
  // The CR is in the name on disk, so a scan that dropped it would look for cr.EXE, which does not
  // exist, and report an error instead of "plain".
  MakeExe("cr.EXE\r", "");
  // Read through tree/../LIST2, a path that resolves because the files made above created tree.
  MakeFile("LIST2", "A.EXE\n");
  for (const ListCase& c : kListCases) {
    SCOPED_TRACE(c.name);
    // Rewritten for every case, also those whose list is another file, because the shell opens
    // LIST before it starts the program.
    MakeFile("LIST", c.list);
    const Ended ended = Run(c.args);
    EXPECT_EQ(ended.status, c.status);
    EXPECT_EQ(ended.out, c.out);
    EXPECT_EQ(ended.err, c.err);
  }
}

TEST_F(PathListTest, ListWithoutAName) {
  // Must exist though the option names no list: without it the shell's redirection fails and the
  // program never starts.
  MakeFile("LIST", "");
  const Ended ended = Run("--files-from=");
  EXPECT_EQ(ended.status, kScanBadUsage);
  // Looks for the phrase alone, so the text around it may change without failing the test.
  EXPECT_NE(ended.err.find("--files-from needs a file name"), std::string::npos) << ended.err;
}

}  // namespace
}  // namespace pakscan
