// SPDX-License-Identifier: MIT
// UPACKEXE NAME: the program around upackexe_command's run (upackexe_command.h).
// UPACKEXE --output-dir=DIR FILE... and --in-place FILE...: the same for programs given by host
// path, each on its own (upackexe_batch.h).
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "hostopts/long_options.h"
#include "hostopts/standard_options.h"
#include "tools/common/row_output.h"
#include "tools/common/standard_descriptors.h"
#include "tools/common/tool_rows.h"
#include "tools/upackexe/upackexe_batch.h"
#include "tools/upackexe/upackexe_command.h"
#include "tools/upackexe/upackexe_text.h"

namespace {

using tools::ExitStatus;

// Chooses between two ways of unpacking and turns the outcome into the process's exit code. The
// command line is parsed once; a parse error or an answered standard option ends the run before
// the batch options are looked at. ReadBatchTarget then gives one of three answers: a refusal
// text, a target for RunBatch, or an empty optional. The empty optional leads to Upackexe, which
// gets the remaining words as an ordinary argc and argv and handles a single DOS name.
constexpr std::string_view kProgram = "upackexe";
constexpr std::string_view kOutputDirOption = "output-dir";
constexpr std::string_view kInPlaceOption = "in-place";

constexpr std::string_view kHelp =
    R"(Usage: upackexe NAME                      unpack NAME.EXE, keeping the packed one as NAME.OLD
       upackexe --output-dir=DIR FILE...  unpack each FILE into DIR
       upackexe --in-place FILE...        unpack each FILE in its own place, keeping no copy

Takes the Microsoft EXEPACK packing off a DOS program, so that LZEXE can compress it
further, and talks in French. NAME is a DOS name without an extension; names are found
without regard to letter case. With --output-dir or --in-place each FILE is a host path
and gets one line of its own; the result keeps the packed program's owner, group, mode,
extended attributes and date.

Options, before "--" (upackexe -- --help unpacks --help.EXE):
  --output-dir=DIR    write each unpacked FILE into DIR under its own name; a name
                      already taken in DIR is refused, never replaced
  --in-place          put each unpacked FILE in the place of the packed one; a symbolic
                      link, a file with other hard links or one with data behind its
                      packed image is refused
  --help              this text
  --version           the version

Environment: none of its own.

Manual page: man upackexe (exit statuses under EXIT STATUS)
)";

// Needs exactly one word after the program name, so argc has to be 2. The banner goes out before
// that check and therefore also heads a usage error.
int Upackexe(int argc, char** argv) {
  const tools::EscapedRows rows;
  tools::Say(std::cout, upackexe::text::Banner());
  if (argc != 2) {
    tools::Say(std::cout, upackexe::text::Usage());
    return tools::ExitCode(ExitStatus::kUsage);
  }
  return tools::ExitCode(upackexe::RunUpackexe(argv[1], std::cout));
}

// The batch mode the options ask for, if any; the refusal's text when they do not go together.
std::variant<std::optional<tools::BatchTarget>, std::string> ReadBatchTarget(
    const hostopts::CommandLine& line) {
  std::string dir;
  const bool output_dir = hostopts::FindOption(line, kOutputDirOption, &dir);
  const bool in_place = hostopts::FindOption(line, kInPlaceOption);
  // The checks run from the options to the words: a clash first, then an empty directory, then the
  // files. `--output-dir= A.EXE` is thus refused for its directory.
  if (output_dir && in_place) return std::string("--output-dir and --in-place exclude each other");
  if (output_dir && dir.empty()) return std::string("option --output-dir needs a directory");
  // Tested before the word count, because without a batch option a missing name is not refused
  // here: Upackexe answers it with the banner and the usage rows.
  if (!output_dir && !in_place) return std::optional<tools::BatchTarget>();
  if (line.words.empty()) return std::string("no FILE to unpack");
  return std::optional<tools::BatchTarget>(tools::BatchTarget{
      output_dir ? tools::BatchPlace::kOutputDir : tools::BatchPlace::kInPlace, dir});
}

}  // namespace

int main(int argc, char** argv) {
  tools::HoldClosedStandardDescriptors();
  hostopts::CommandLine line = hostopts::ParseLongOptions(
      argc, argv,
      hostopts::WithStandardOptions({{kOutputDirOption, true}, {kInPlaceOption, false}}),
      hostopts::UnknownOption::kError);
  if (!line.error.empty()) return hostopts::RefuseCommandLine(kProgram, line.error, kHelp, stderr);
  if (std::optional<int> answered =
          hostopts::AnswerStandardOptions(line, kProgram, kHelp, stdout)) {
    return *answered;
  }
  const std::variant<std::optional<tools::BatchTarget>, std::string> batch = ReadBatchTarget(line);
  if (const auto* refusal = std::get_if<std::string>(&batch)) {
    return hostopts::RefuseCommandLine(kProgram, *refusal, kHelp, stderr);
  }
  // The variant holds an optional: reaching this line means that nothing was refused, and an empty
  // optional means that neither batch option was given.
  if (const auto& target = std::get<std::optional<tools::BatchTarget>>(batch)) {
    return tools::ExitCode(upackexe::RunBatch(*target, line.words, std::cout));
  }
  // Moves `line` away, so this has to stay behind the last use of line.words. `arguments` is a
  // named object so that its argv lasts through the whole call.
  hostopts::ProgramArguments arguments(argv[0], std::move(line));
  return Upackexe(arguments.argc(), arguments.argv());
}
