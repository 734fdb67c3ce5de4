// SPDX-License-Identifier: MIT
// Names fitted to their room on the screen: shortened in the middle, the fixed words kept, the
// room shared between two names so that a short one leaves its rest to a long one.
#include "frontend/fitted_line.h"

#include <gtest/gtest.h>

#include <string>

namespace packdesk {
namespace {

TEST(FittedLine, NamesAreShortenedInTheMiddle) {
  const struct {
    std::string name;
    size_t width;
    std::string shown;
  } cases[] = {
      {.name = "PROG.EXE", .width = 8, .shown = "PROG.EXE"},
      {.name = "PROG.EXE", .width = 40, .shown = "PROG.EXE"},
      {.name = "games/keen.v1/KEEN.EXE", .width = 13, .shown = "games...N.EXE"},
      {.name = "games/keen.v1/KEEN.EXE", .width = 14, .shown = "games...EN.EXE"},
      {.name = "abcdef", .width = 3, .shown = "abc"},  // no room for the dots and more
      {.name = "abcdef", .width = 0, .shown = ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ShortenedName(c.name, c.width), c.shown) << c.name << " in " << c.width;
  }
}

TEST(FittedLine, FixedWordsStayAndTheNamesShareTheRest) {
  const std::string long_name = "long/" + std::string(56, 'x') + "/KEEN.EXE";  // 70
  const std::string summary = FittedLine({{" SUMMARY:  "}, Name(long_name), {" "}}, 48);
  EXPECT_EQ(summary, " SUMMARY:  long/xxxxxxxxxxx...xxxxxxxx/KEEN.EXE ");
  EXPECT_EQ(summary.size(), 48u);
  EXPECT_EQ(FittedLine({{" SUMMARY:  "}, Name("PROG.EXE"), {" "}}, 48), " SUMMARY:  PROG.EXE ");

  // A short name keeps itself whole; the long one takes what is left.
  const std::string rename =
      FittedLine({{" CAN'T RENAME "}, Name("A.OLD"), {" TO "}, Name(long_name), {": X. "}}, 80);
  EXPECT_EQ(rename.size(), 80u);
  EXPECT_EQ(rename.substr(0, 23), " CAN'T RENAME A.OLD TO ");
  EXPECT_EQ(rename.substr(rename.size() - 14), "/KEEN.EXE: X. ");
}

}  // namespace
}  // namespace packdesk
