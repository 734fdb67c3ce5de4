// SPDX-License-Identifier: MIT
// UNLZEXE NAME.EXE TARGET.EXE: decompresses an LZEXE-compressed program.
// UNLZEXE --test FILE...: checks compressed programs, given as host paths, without writing.
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "hostopts/long_options.h"
#include "hostopts/standard_options.h"
#include "tools/common/row_output.h"
#include "tools/common/standard_descriptors.h"
#include "tools/lzformat/commands.h"

namespace {

constexpr std::string_view kTestOption = "test";

constexpr std::string_view kHelp =
    R"(Usage: unlzexe NAME.EXE TARGET.EXE   write the decompressed program to TARGET.EXE
       unlzexe --test FILE...          check compressed programs without writing

Decompresses a DOS program that LZEXE 0.90 or 0.91 compressed. NAME.EXE and TARGET.EXE
are DOS names, found without regard to letter case; with --test each FILE is a host
path and gets one line of its own.

Options, before "--" (unlzexe -- --help.EXE OUT.EXE decompresses --help.EXE):
  --test       check, write nothing
  --help       this text
  --version    the version

Environment: none of its own.

Manual page: man unlzexe (exit statuses under EXIT STATUS)
)";

}  // namespace

int main(int argc, char** argv) {
  tools::HoldClosedStandardDescriptors();
  hostopts::CommandLine line =
      hostopts::ParseLongOptions(argc, argv, hostopts::WithStandardOptions({{kTestOption, false}}),
                                 hostopts::UnknownOption::kError);
  if (!line.error.empty()) return hostopts::RefuseCommandLine("unlzexe", line.error, kHelp, stderr);
  if (std::optional<int> answered =
          hostopts::AnswerStandardOptions(line, "unlzexe", kHelp, stdout)) {
    return *answered;
  }
  const tools::EscapedRows rows;
  const bool test = hostopts::FindOption(line, kTestOption);
  const std::vector<std::string> operands = std::move(line.words);
  if (test) {
    if (operands.empty()) {
      std::cout << "Usage: UNLZEXE --test FILE...\n";
      return tools::ExitCode(lzformat::ExitStatus::kUsage);
    }
    return tools::ExitCode(lzformat::RunUnlzexeTest(operands, std::cout));
  }
  if (operands.size() != 2) {
    std::cout << "Usage: UNLZEXE NAME.EXE TARGET.EXE\n";
    return tools::ExitCode(lzformat::ExitStatus::kUsage);
  }
  return tools::ExitCode(lzformat::RunUnlzexe(operands[0], operands[1], std::cout));
}
