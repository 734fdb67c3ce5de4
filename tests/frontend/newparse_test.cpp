// SPDX-License-Identifier: MIT
// NEWPARSE on its own: tokens, trimming of the caller's text, delimiter, maximum, old elements.
#include "frontend/newparse.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace packdesk {
namespace {

// Checks NEWPARSE through its reference arguments: a table of splits first, then blank text, a
// reused token array and an array with too few elements. Tokens are expected from element 1 up to
// the returned count. Arrays are preset with "old" or with an earlier split, so a write outside
// that range shows up. The caller's text, delimiter and maximum are compared after the call as
// well, because the first two can change.
struct SplitCase {
  std::string delimiter;
  std::string text;
  int16_t maximum;
  std::vector<std::string> tokens;  // expected elements 1 to count
  std::string text_after;
  std::string delimiter_after;
};

TEST(Newparse, SplitsTrimsAndCounts) {
  // A run of delimiters separates once and a trailing one adds no token, so "A..B." gives A and B,
  // yet a leading one gives an empty first token. Outer blanks are removed from the caller's text,
  // and an empty delimiter comes back as one blank. A maximum of 2 stops after "two", while 0 and
  // -1 set no limit.
  const std::vector<SplitCase> cases = {
      {".", "PROG.EXE", 0, {"PROG", "EXE"}, "PROG.EXE", "."},
      {".", "PROG", 0, {"PROG"}, "PROG", "."},
      {".", "D:\\TOOLS\\PROG.EXE", 0, {"D:\\TOOLS\\PROG", "EXE"}, "D:\\TOOLS\\PROG.EXE", "."},
      {".", "D:\\V1.2\\PROG.EXE", 0, {"D:\\V1", "2\\PROG", "EXE"}, "D:\\V1.2\\PROG.EXE", "."},
      {".", "A..B.", 0, {"A", "B"}, "A..B.", "."},
      {".", ".EXE", 0, {"", "EXE"}, ".EXE", "."},
      {".", ".", 0, {""}, ".", "."},
      {".", "..EXE", 0, {"", "EXE"}, "..EXE", "."},
      {" ", "ab ab", 0, {"ab", "ab"}, "ab ab", " "},
      {" ", "   Gain: 1234  ", 0, {"Gain:", "1234"}, "Gain: 1234", " "},
      {" ", "a   b", 0, {"a", "b"}, "a   b", " "},
      {" ", "a\tb c", 0, {"a\tb", "c"}, "a\tb c", " "},
      {"", "one two", 0, {"one", "two"}, "one two", " "},
      {" ", "one two three", 2, {"one", "two"}, "one two three", " "},
      {" ", "one two three", -1, {"one", "two", "three"}, "one two three", " "},
      {" ", "x", 1, {"x"}, "x", " "},
  };
  for (const SplitCase& c : cases) {
    SCOPED_TRACE("delimiter '" + c.delimiter + "' text '" + c.text + "' maximum " +
                 std::to_string(c.maximum));
    // Element 0 is never a token, so 21 elements leave room for 20.
    std::array<std::string, 21> tokens;
    tokens.fill("old");
    std::string delimiter = c.delimiter;
    std::string text = c.text;
    int16_t maximum = c.maximum;
    // A preset no split can return, so a count that was never assigned fails the test.
    int16_t count = -7;
    NEWPARSE(delimiter, text, tokens, maximum, count);
    // Must stop the test on a mismatch, since the loop below relies on the expected number of
    // tokens.
    ASSERT_EQ(count, static_cast<int16_t>(c.tokens.size()));
    for (size_t i = 0; i < c.tokens.size(); ++i) EXPECT_EQ(tokens[i + 1], c.tokens[i]) << i + 1;
    EXPECT_EQ(tokens[0], "old");
    EXPECT_EQ(tokens[c.tokens.size() + 1], "old");
    EXPECT_EQ(text, c.text_after);
    EXPECT_EQ(delimiter, c.delimiter_after);
    EXPECT_EQ(maximum, c.maximum);
  }
}

// Here the empty delimiter stays empty, unlike in the "one two" case above, where it becomes a
// blank.
TEST(Newparse, BlankTextChangesNothing) {
  for (std::string blank : {std::string(), std::string("    ")}) {
    SCOPED_TRACE("'" + blank + "'");
    std::array<std::string, 21> tokens;
    tokens.fill("old");
    std::string delimiter;
    std::string text = blank;
    int16_t maximum = 0;
    int16_t count = 5;
    NEWPARSE(delimiter, text, tokens, maximum, count);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(text, blank);
    EXPECT_EQ(delimiter, "");
    for (const std::string& token : tokens) EXPECT_EQ(token, "old");
  }
}

// Old tokens are not cleared, so a caller must go by the count: after "a b c", elements 4 to 12
// still hold "4" to "12".
TEST(Newparse, ShorterSplitLeavesTheLongerOnesTokens) {
  std::array<std::string, 21> tokens;
  std::string delimiter = " ";
  std::string text = "1 2 3 4 5 6 7 8 9 10 11 12";
  int16_t maximum = 0;
  int16_t count = 0;
  NEWPARSE(delimiter, text, tokens, maximum, count);
  ASSERT_EQ(count, 12);
  text = "a b c";
  NEWPARSE(delimiter, text, tokens, maximum, count);
  ASSERT_EQ(count, 3);
  EXPECT_EQ(tokens[3], "c");
  for (int i = 4; i <= 12; ++i) EXPECT_EQ(tokens[static_cast<size_t>(i)], std::to_string(i));
}

// Four elements hold three tokens because element 0 is skipped; "d" and "e" are dropped without
// changing the count of 3.
TEST(Newparse, StopsWhenTheArrayIsFull) {
  std::array<std::string, 4> tokens;
  std::string delimiter = " ";
  std::string text = "a b c d e";
  int16_t maximum = 0;
  int16_t count = 0;
  NEWPARSE(delimiter, text, tokens, maximum, count);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(tokens[3], "c");
}

}  // namespace
}  // namespace packdesk
