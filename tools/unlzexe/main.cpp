// SPDX-License-Identifier: MIT
// UNLZEXE NAME.EXE TARGET.EXE: decompresses an LZEXE-compressed program.
// UNLZEXE --test FILE...: checks compressed programs, given as host paths, without writing.
// UNLZEXE --output-dir=DIR FILE... and --in-place FILE...: decompresses them, into DIR or in
// their own places.
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "hostopts/long_options.h"
#include "hostopts/standard_options.h"
#include "tools/common/row_output.h"
#include "tools/common/standard_descriptors.h"
#include "tools/lzformat/commands.h"

namespace {

using lzformat::kUnlzexeProgram;
// The names carry no leading dashes. Each serves twice, in the table main gives the parser and in
// the lookups of ReadRequest, so both must keep using the same constant.
constexpr std::string_view kTestOption = "test";
constexpr std::string_view kFormatOption = "format";
constexpr std::string_view kOutputDirOption = "output-dir";
constexpr std::string_view kInPlaceOption = "in-place";

// A raw string, so line breaks and indentation are printed exactly as they stand here. It goes to
// stdout when a standard option asks for it and is handed along with each refusal to stderr. The
// rules it states on combining options are enforced in ReadRequest.
constexpr std::string_view kHelp =
    R"(Usage: unlzexe NAME.EXE TARGET.EXE        write the decompressed program to TARGET.EXE
       unlzexe --test FILE...             check compressed programs without writing
       unlzexe --output-dir=DIR FILE...   decompress each FILE into DIR
       unlzexe --in-place FILE...         decompress each FILE in its own place

Decompresses a DOS program that LZEXE 0.90 or 0.91 compressed. NAME.EXE and TARGET.EXE
are DOS names, found without regard to letter case; with --test, --output-dir or
--in-place each FILE is a host path and gets one line (or record) of its own. A program
is decompressed only once it has passed the checks of --test; the result keeps the
source's owner, group, mode, extended attributes and date.

Options, before "--" (unlzexe -- --help.EXE OUT.EXE decompresses --help.EXE):
  --test              check, write nothing
  --output-dir=DIR    write each decompressed FILE into DIR under its own name; a name
                      already taken in DIR is refused, never replaced
  --in-place          put each decompressed FILE in the place of the compressed one; a
                      symbolic link or a file with other hard links is refused
  --format=tsv|json   with the last three forms, one record per file instead of a
                      line: path, status, reason, version, image size (and output)
  --help              this text
  --version           the version

Environment: none of its own.

Manual page: man unlzexe (record fields under Records, exit statuses under EXIT STATUS)
)";

// What the command line asks for besides the DOS form.
struct TestMode {};
using HostMode = std::variant<std::monostate, TestMode, tools::BatchTarget>;

// A default-made request means the DOS form: mode holds std::monostate, its first alternative,
// until an option sets it, and main tests for that.
struct HostRequest {
  HostMode mode;
  tools::RecordFormat format = tools::RecordFormat::kLine;
};

// The host-path mode and format the options ask for; the refusal's text when they do not go
// together.
std::variant<HostRequest, std::string> ReadRequest(const hostopts::CommandLine& line) {
  HostRequest request;
  std::string dir;
  const bool test = hostopts::FindOption(line, kTestOption);
  const bool output_dir = hostopts::FindOption(line, kOutputDirOption, &dir);
  const bool in_place = hostopts::FindOption(line, kInPlaceOption);
  // Each bool counts as 0 or 1, so --test with --in-place gives 2 and is refused, while no mode
  // option gives 0 and is accepted as the DOS form.
  if (int{test} + int{output_dir} + int{in_place} > 1) {
    return std::string("--test, --output-dir and --in-place exclude each other");
  }
  // Catches --output-dir= with nothing behind the sign, as well as an empty shell variable.
  if (output_dir && dir.empty()) return std::string("option --output-dir needs a directory");
  // At most one of these three assignments runs, thanks to the sum above, so their order does not
  // matter. If none runs, mode stays std::monostate.
  if (test) request.mode = TestMode{};
  if (output_dir) request.mode = tools::BatchTarget{tools::BatchPlace::kOutputDir, dir};
  if (in_place) request.mode = tools::BatchTarget{tools::BatchPlace::kInPlace, {}};
  std::string format;
  if (hostopts::FindOption(line, kFormatOption, &format)) {
    // Relies on mode being settled above. The DOS form writes rows for one program and no records,
    // so a format has nothing to apply to there.
    if (std::holds_alternative<std::monostate>(request.mode)) {
      return std::string("--format goes with --test, --output-dir or --in-place");
    }
    const std::optional<tools::RecordFormat> named = tools::RecordFormatNamed(format);
    if (!named) return "unknown format " + format + " (tsv or json)";
    request.format = *named;
  }
  return request;
}

int RunHostMode(const HostRequest& request, const std::vector<std::string>& files) {
  // The pointer is null when the mode is not a BatchTarget. What remains is then TestMode, because
  // main has already sent std::monostate to RunDosForm.
  if (const auto* target = std::get_if<tools::BatchTarget>(&request.mode)) {
    if (files.empty()) {
      return hostopts::RefuseCommandLine(kUnlzexeProgram, "no FILE to decompress", kHelp, stderr);
    }
    return tools::ExitCode(lzformat::RunUnlzexeBatch(*target, files, request.format, std::cout));
  }
  // Without files, --test prints its own usage row to standard output and ends with kUsage,
  // whereas the decompressing modes above refuse the command line on stderr.
  if (files.empty()) {
    std::cout << "Usage: UNLZEXE --test FILE...\n";
    return tools::ExitCode(lzformat::ExitStatus::kUsage);
  }
  return tools::ExitCode(lzformat::RunUnlzexeTest(files, std::cout, request.format));
}

// The DOS form, as PACKDESK starts it: its rows go out through the escape rule.
int RunDosForm(const std::vector<std::string>& names) {
  // Works through its lifetime: it has to exist before the first row, the usage row included, and
  // stay until RunUnlzexe has returned.
  const tools::EscapedRows rows;
  if (names.size() != 2) {
    std::cout << "Usage: UNLZEXE NAME.EXE TARGET.EXE\n";
    return tools::ExitCode(lzformat::ExitStatus::kUsage);
  }
  return tools::ExitCode(lzformat::RunUnlzexe(names[0], names[1], std::cout));
}

}  // namespace

int main(int argc, char** argv) {
  // Has to come before any file is opened. On POSIX systems an open takes the lowest free
  // descriptor, so if the caller had closed descriptor 1, a program file could get that number and
  // receive the rows meant for standard output.
  tools::HoldClosedStandardDescriptors();
  const hostopts::CommandLine line =
      hostopts::ParseLongOptions(argc, argv,
                                 hostopts::WithStandardOptions({{kTestOption, false},
                                                                {kFormatOption, true},
                                                                {kOutputDirOption, true},
                                                                {kInPlaceOption, false}}),
                                 hostopts::UnknownOption::kError);
  // Parse errors come first, so a line with an error is refused even if it also holds a standard
  // option.
  if (!line.error.empty())
    return hostopts::RefuseCommandLine(kUnlzexeProgram, line.error, kHelp, stderr);
  // Comes before ReadRequest, so a standard option is answered even next to modes that exclude
  // each other. The value, if there is one, is the exit status.
  if (std::optional<int> answered =
          hostopts::AnswerStandardOptions(line, kUnlzexeProgram, kHelp, stdout)) {
    return *answered;
  }
  const std::variant<HostRequest, std::string> request = ReadRequest(line);
  // The string alternative is the refusal's text; past this check the variant must hold a
  // HostRequest, so the std::get below cannot throw.
  if (const auto* refusal = std::get_if<std::string>(&request)) {
    return hostopts::RefuseCommandLine(kUnlzexeProgram, *refusal, kHelp, stderr);
  }
  const HostRequest& host = std::get<HostRequest>(request);
  // The same words are read in two ways: as a pair of DOS names without a mode option, as a list
  // of host paths with one.
  if (std::holds_alternative<std::monostate>(host.mode)) return RunDosForm(line.words);
  return RunHostMode(host, line.words);
}
