// SPDX-License-Identifier: MIT
// Long options taken apart from the other words of a command line.
#include "hostopts/long_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace hostopts {
namespace {

// Splits short argument lists into options and words, against one known option that takes no value
// and one that requires it. Parse puts a program name in front, as parsing starts after argv[0];
// Options and Words flatten the result so that table rows can state it as text.
const std::vector<LongOption> kKnown = {{"recursive", false}, {"format", true}};

CommandLine Parse(std::vector<const char*> args) {
  args.insert(args.begin(), "prog");
  return ParseLongOptions(static_cast<int>(args.size()), args.data(), kKnown);
}

// The options found as "name" or "name=value", space-separated.
std::string Options(const CommandLine& line) {
  std::string text;
  for (const FoundOption& option : line.options) {
    if (!text.empty()) text += ' ';
    // An empty value prints like none: --format= is accepted and shows as plain format, while
    // --format alone is an error.
    text += std::string(option.name) + (option.value.empty() ? "" : "=" + option.value);
  }
  return text;
}

std::string Words(const CommandLine& line) {
  std::string text;
  for (const std::string& word : line.words) text += (text.empty() ? "" : " ") + word;
  return text;
}

TEST(LongOptions, TakenApartFromTheOtherWords) {
  struct Case {
    std::vector<const char*> args;
    std::string options = "";
    std::string words = "";
    // Index in words of the first word behind the first --, or the number of words without one: "a
    // -- --recursive -- /C" gives 1, "/C --recursive dir" gives 2.
    size_t first_after_end = 0;
    // Needed because a closing -- with nothing behind it leaves first_after_end at the word count
    // too.
    bool ended = false;
  };
  const Case cases[] = {
      {.args = {}, .options = "", .words = "", .first_after_end = 0, .ended = false},
      {.args = {"*.EXE", "/C"}, .words = "*.EXE /C", .first_after_end = 2},
      {.args = {"/C", "--recursive", "dir"},
       .options = "recursive",
       .words = "/C dir",
       .first_after_end = 2},
      {.args = {"--format=tsv", "--format=json"}, .options = "format=tsv format=json"},
      {.args = {"--format="}, .options = "format"},
      {.args = {"-", "-r", "x"}, .words = "- -r x", .first_after_end = 3},
      {.args = {"a", "--", "--recursive", "--", "/C"},
       .words = "a --recursive -- /C",
       .first_after_end = 1,
       .ended = true},
      {.args = {"--recursive", "--"}, .options = "recursive", .ended = true},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const char* a : c.args) shown += std::string(a) + " ";
    SCOPED_TRACE(shown);
    CommandLine line = Parse(c.args);
    EXPECT_EQ(line.error, "");
    EXPECT_EQ(Options(line), c.options);
    EXPECT_EQ(Words(line), c.words);
    EXPECT_EQ(line.first_after_end, c.first_after_end);
    EXPECT_EQ(line.ended, c.ended);
  }
}

// Names must match in full and in case, so neither --recurse nor --Recursive passes for
// --recursive; --- is an unknown option, not an end mark.
TEST(LongOptions, MalformedOptionsAreErrors) {
  struct Case {
    std::vector<const char*> args;
    std::string error;
  };
  const Case cases[] = {
      {{"--recurse"}, "unknown option --recurse"},
      {{"--format"}, "option --format needs a value (--format=...)"},
      {{"--recursive=yes"}, "option --recursive takes no value"},
      {{"---"}, "unknown option ---"},
      {{"dir", "--Recursive"}, "unknown option --Recursive"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0]);
    EXPECT_EQ(Parse(c.args).error, c.error);
  }
}

// Both --format options stay in the parsed line; the lookup lets the later one win.
TEST(LongOptions, FindGivesTheLastValue) {
  CommandLine line = Parse({"--format=tsv", "x", "--format=json"});
  std::string value;
  EXPECT_TRUE(FindOption(line, "format", &value));
  EXPECT_EQ(value, "json");
  EXPECT_FALSE(FindOption(line, "recursive"));
}

}  // namespace
}  // namespace hostopts
