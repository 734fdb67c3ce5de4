#include "dosname/path_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dosname {
namespace {

// Every form keeps valid UTF-8 and escapes what a terminal could take as a control; the forms
// differ in how a backslash and the named controls are written.
TEST(PathText, ControlsAndInvalidUtf8AreEscapedInEveryForm) {
  struct Case {
    std::string path;
    std::string line;
    std::string json;
    std::string notice;
  };
  const std::vector<Case> cases = {
      {.path = "PROG.EXE", .line = "PROG.EXE", .json = "PROG.EXE", .notice = "PROG.EXE"},
      {.path = "caf\xC3\xA9/\xE2\x94\x80.exe",
       .line = "caf\xC3\xA9/\xE2\x94\x80.exe",
       .json = "caf\xC3\xA9/\xE2\x94\x80.exe",
       .notice = "caf\xC3\xA9/\xE2\x94\x80.exe"},
      {.path = "a\x1B[2Jb", .line = "a\\x1b[2Jb", .json = "a\\u001b[2Jb", .notice = "a\\x1b[2Jb"},
      {.path = "tab\there\nnew",
       .line = "tab\\there\\nnew",
       .json = "tab\\u0009here\\u000anew",
       .notice = "tab\\there\\nnew"},
      {.path = "del\x7F", .line = "del\\x7f", .json = "del\\u007f", .notice = "del\\x7f"},
      {.path = "csi\xC2\x9B"
               "31m",
       .line = "csi\\xc2\\x9b31m",
       .json = "csi\\u009b31m",
       .notice = "csi\\xc2\\x9b31m"},
      {.path = "latin1 \xE9t\xE9",
       .line = "latin1 \\xe9t\\xe9",
       .json = "latin1 \\\\xe9t\\\\xe9",
       .notice = "latin1 \\xe9t\\xe9"},
      {.path = "cut \xE2\x94",
       .line = "cut \\xe2\\x94",
       .json = "cut \\\\xe2\\\\x94",
       .notice = "cut \\xe2\\x94"},
      {.path = "overlong \xC0\xAF",
       .line = "overlong \\xc0\\xaf",
       .json = "overlong \\\\xc0\\\\xaf",
       .notice = "overlong \\xc0\\xaf"},
      {.path = "surrogate \xED\xA0\x80",
       .line = "surrogate \\xed\\xa0\\x80",
       .json = "surrogate \\\\xed\\\\xa0\\\\x80",
       .notice = "surrogate \\xed\\xa0\\x80"},
      {.path = "C:\\TMP \"q\"",
       .line = "C:\\\\TMP \"q\"",
       .json = "C:\\\\\\\\TMP \\\"q\\\"",
       .notice = "C:\\TMP \"q\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    std::string line, json, notice;
    AppendPathText(line, c.path, PathForm::kLine);
    AppendPathText(json, c.path, PathForm::kJson);
    AppendPathText(notice, c.path, PathForm::kNotice);
    EXPECT_EQ(line, c.line);
    EXPECT_EQ(json, c.json);
    EXPECT_EQ(notice, c.notice);
  }
}

}  // namespace
}  // namespace dosname
