// SPDX-License-Identifier: MIT
#include "dosname/path_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dosname {
namespace {

// Both text forms keep valid UTF-8 and escape what a terminal could take as a control; they
// differ in how a backslash is written.
TEST(PathText, ControlsAndInvalidUtf8AreEscapedInEveryForm) {
  struct Case {
    std::string path;
    std::string line;
    std::string notice;
  };
  const std::vector<Case> cases = {
      {.path = "PROG.EXE", .line = "PROG.EXE", .notice = "PROG.EXE"},
      {.path = "caf\xC3\xA9/\xE2\x94\x80.exe",
       .line = "caf\xC3\xA9/\xE2\x94\x80.exe",
       .notice = "caf\xC3\xA9/\xE2\x94\x80.exe"},
      {.path = "a\x1B[2Jb", .line = "a\\x1b[2Jb", .notice = "a\\x1b[2Jb"},
      {.path = "tab\there\nnew", .line = "tab\\there\\nnew", .notice = "tab\\there\\nnew"},
      {.path = "del\x7F", .line = "del\\x7f", .notice = "del\\x7f"},
      {.path = "csi\xC2\x9B"
               "31m",
       .line = "csi\\xc2\\x9b31m",
       .notice = "csi\\xc2\\x9b31m"},
      {.path = "latin1 \xE9t\xE9", .line = "latin1 \\xe9t\\xe9", .notice = "latin1 \\xe9t\\xe9"},
      {.path = "cut \xE2\x94", .line = "cut \\xe2\\x94", .notice = "cut \\xe2\\x94"},
      {.path = "overlong \xC0\xAF", .line = "overlong \\xc0\\xaf", .notice = "overlong \\xc0\\xaf"},
      {.path = "surrogate \xED\xA0\x80",
       .line = "surrogate \\xed\\xa0\\x80",
       .notice = "surrogate \\xed\\xa0\\x80"},
      {.path = "C:\\TMP \"q\"", .line = "C:\\\\TMP \"q\"", .notice = "C:\\TMP \"q\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    std::string line, notice;
    AppendPathText(line, c.path, PathForm::kLine);
    AppendPathText(notice, c.path, PathForm::kNotice);
    EXPECT_EQ(line, c.line);
    EXPECT_EQ(notice, c.notice);
  }
}

// A JSON value decodes to the path's bytes: a string escaped by JSON's rules alone (one
// backslash for a backslash of the name) while the path is UTF-8, else the bytes in base64.
TEST(PathText, JsonValueGivesTheExactBytes) {
  struct Case {
    std::string path;
    std::string json;
  };
  const std::vector<Case> cases = {
      {.path = "games/keen.v1/KEEN.EXE", .json = "\"games/keen.v1/KEEN.EXE\""},
      {.path = "my games/relocs.exe", .json = "\"my games/relocs.exe\""},
      {.path = "back\\slash.EXE", .json = "\"back\\\\slash.EXE\""},
      {.path = "quote\".EXE", .json = "\"quote\\\".EXE\""},
      {.path = "tab\tnl\ncr\r", .json = "\"tab\\u0009nl\\u000acr\\u000d\""},
      {.path = "esc\x1B[2J del\x7F", .json = "\"esc\\u001b[2J del\\u007f\""},
      {.path = "csi\xC2\x9B"
               "31m nel\xC2\x85",
       .json = "\"csi\\u009b31m nel\\u0085\""},
      {.path = "caf\xC3\xA9 \xE6\x97\xA5 \xF0\x9F\x98\x80 \xC2\xA0",
       .json = "\"caf\xC3\xA9 \xE6\x97\xA5 \xF0\x9F\x98\x80 \xC2\xA0\""},
      {.path = "", .json = "\"\""},
      // Base64's three endings: one byte left over, two, none.
      {.path = "\xFF", .json = "{\"bytes\":\"/w==\"}"},
      {.path = "\xFF\xFE", .json = "{\"bytes\":\"//4=\"}"},
      {.path = "\xFF\xFE\xFD", .json = "{\"bytes\":\"//79\"}"},
      {.path = "dir/\xE9t\xE9.EXE", .json = "{\"bytes\":\"ZGlyL+l06S5FWEU=\"}"},
      {.path = "cut \xE2\x94", .json = "{\"bytes\":\"Y3V0IOKU\"}"},
      {.path = "overlong \xC0\xAF", .json = "{\"bytes\":\"b3ZlcmxvbmcgwK8=\"}"},
      {.path = "surrogate \xED\xA0\x80", .json = "{\"bytes\":\"c3Vycm9nYXRlIO2ggA==\"}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    std::string json;
    AppendJsonPath(json, c.path);
    EXPECT_EQ(json, c.json);
  }
}

}  // namespace
}  // namespace dosname
