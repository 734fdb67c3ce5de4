// SPDX-License-Identifier: MIT
// --help and --version as every program takes them: the words a program gets after them, and
// those that begin with "--" without being one of them.
#include "hostopts/standard_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace hostopts {
namespace {

struct WordsCase {
  std::vector<const char*> args;     // after argv[0]
  std::vector<std::string> program;  // what the program's main gets after argv[0]
};

std::vector<std::string> g_seen;

int Record(int argc, char** argv) {
  g_seen.assign(argv + 1, argv + argc);
  return argv[argc] == nullptr ? 5 : 6;
}

TEST(StandardOptions, WordsThatReachTheProgram) {
  const std::vector<WordsCase> cases = {
      {{"PROG", "/U"}, {"PROG", "/U"}}, {{"--", "--help"}, {"--help"}},
      {{"--", "--", "x"}, {"--", "x"}}, {{"--", "--helper"}, {"--helper"}},
      {{"-h", "-"}, {"-h", "-"}},       {{}, {}},
  };
  for (const WordsCase& c : cases) {
    std::vector<const char*> argv = {"prog"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    std::string line;
    for (const char* word : argv) line += std::string(word) + " ";
    SCOPED_TRACE(line);
    g_seen.clear();
    argv.push_back(nullptr);
    int status = RunWithStandardOptions(static_cast<int>(argv.size() - 1),
                                        const_cast<char**>(argv.data()), "prog", "", &Record);
    EXPECT_EQ(status, 5);
    EXPECT_EQ(g_seen, c.program);
  }
}

// A word that begins with "--" before the end of the options and is no option of the program's is
// a wrong command line: the program does not run, and the status says so.
TEST(StandardOptions, UnknownOptionsAreRefused) {
  for (const std::vector<const char*>& args : std::vector<std::vector<const char*>>{
           {"--helper"}, {"PROG", "--bogus"}, {"--help=x"}, {"--version=2", "--", "x"}}) {
    std::vector<const char*> argv = {"prog"};
    argv.insert(argv.end(), args.begin(), args.end());
    SCOPED_TRACE(args.front());
    g_seen.clear();
    argv.push_back(nullptr);
    int status =
        RunWithStandardOptions(static_cast<int>(argv.size() - 1), const_cast<char**>(argv.data()),
                               "prog", "Usage: prog NAME\n\nmore", &Record);
    EXPECT_EQ(status, kCommandLineRefused);
    EXPECT_TRUE(g_seen.empty());
  }
}

TEST(StandardOptions, AnsweredWithoutRunningTheProgram) {
  struct AnswerCase {
    std::vector<const char*> args;
    std::string out;
  };
  const std::vector<AnswerCase> cases = {
      {{"--help"}, "the help\n"},
      {{"PROG", "--version"}, std::string("prog ") + PACKDESK_VERSION + "\n"},
      {{"--version", "--help"}, std::string("prog ") + PACKDESK_VERSION + "\n"},
  };
  for (const AnswerCase& c : cases) {
    std::vector<const char*> argv = {"prog"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    CommandLine line = ParseLongOptions(static_cast<int>(argv.size()), argv.data(),
                                        WithStandardOptions(), UnknownOption::kWord);
    std::FILE* out = std::tmpfile();
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(AnswerStandardOptions(line, "prog", "the help\n", out), 0);
    std::rewind(out);
    char buffer[256] = {};
    size_t n = std::fread(buffer, 1, sizeof buffer, out);
    std::fclose(out);
    EXPECT_EQ(std::string(buffer, n), c.out) << c.args[0];
  }
}

// An answer that standard output does not take ends with 74, not with success.
TEST(StandardOptions, UnwrittenAnswerIsAFailure) {
  std::vector<const char*> argv = {"prog", "--version"};
  CommandLine line = ParseLongOptions(2, argv.data(), WithStandardOptions(), UnknownOption::kWord);
  std::FILE* full = std::fopen("/dev/full", "w");
  ASSERT_NE(full, nullptr);
  EXPECT_EQ(AnswerStandardOptions(line, "prog", "", full), 74);
  std::fclose(full);
}

}  // namespace
}  // namespace hostopts
