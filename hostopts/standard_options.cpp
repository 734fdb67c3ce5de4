// SPDX-License-Identifier: MIT
#include "hostopts/standard_options.h"

#include <utility>

namespace hostopts {

namespace {

// Deals with --help, --version and malformed command lines ahead of a program's own main.
// RunWithStandardOptions ties the steps together: it parses, refuses the line on an error, answers
// a standard option if one was given, and otherwise passes the plain words on to main.
constexpr std::string_view kProjectVersion = PACKDESK_VERSION;
constexpr int kAnswerNotWritten = 74;  // standard output would not take the answer

void Write(std::string_view text, std::FILE* out) {
  std::fwrite(text.data(), 1, text.size(), out);
}

}  // namespace

std::vector<LongOption> WithStandardOptions(std::vector<LongOption> own) {
  own.push_back({kHelp, false});
  own.push_back({kVersion, false});
  return own;
}

std::optional<int> AnswerStandardOptions(const CommandLine& line, std::string_view program,
                                         std::string_view help, std::FILE* out) {
  // The first standard option given wins: "--version --help" prints only the version. A program's
  // own options are passed over.
  for (const FoundOption& option : line.options) {
    if (option.name == kHelp) {
      Write(help, out);
    } else if (option.name == kVersion) {
      Write(std::string(program) + " " + std::string(kProjectVersion) + "\n", out);
    } else {
      continue;
    }
    // fwrite may only have filled the buffer, so the flush is what brings out a failure such as a
    // full disk; ferror also catches one from an earlier write.
    return std::fflush(out) == 0 && !std::ferror(out) ? 0 : kAnswerNotWritten;
  }
  return std::nullopt;
}

ProgramArguments::ProgramArguments(const char* program, CommandLine line)
    : words_(std::move(line.words)) {
  pointers_.push_back(const_cast<char*>(program));
  // The pointers lead into the strings of words_, so words_ must not grow or change after this.
  // The nullptr that follows ends the array as in a usual argv, and argc() leaves it out of the
  // count.
  for (std::string& word : words_) pointers_.push_back(word.data());
  pointers_.push_back(nullptr);
}

int RefuseCommandLine(std::string_view program, const std::string& error, std::string_view help,
                      std::FILE* errors) {
  const size_t paragraph_end = help.find("\n\n");
  // The + 1 keeps the newline that ends the paragraph's last line and drops the blank line: for
  // "usage: x\n\nMore" the break is at 8 and nine characters are kept.
  const std::string_view usage =
      paragraph_end == std::string_view::npos ? help : help.substr(0, paragraph_end + 1);
  Write(std::string(program) + ": " + error + "\n", errors);
  Write(usage, errors);
  std::fflush(errors);
  return kCommandLineRefused;
}

int RunWithStandardOptions(int argc, char** argv, std::string_view program, std::string_view help,
                           ProgramMain main) {
  CommandLine line = ParseLongOptions(argc, argv, WithStandardOptions(), UnknownOption::kError);
  if (!line.error.empty()) return RefuseCommandLine(program, line.error, help, stderr);
  // An engaged result means the option was answered, even when its status is 0, so main does not
  // run.
  if (std::optional<int> answered = AnswerStandardOptions(line, program, help, stdout)) {
    return *answered;
  }
  ProgramArguments arguments(argv[0], std::move(line));
  return main(arguments.argc(), arguments.argv());
}

}  // namespace hostopts
