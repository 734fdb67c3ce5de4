// SPDX-License-Identifier: MIT
// COMTOEXE NAME.COM NAME.EXE: the program around comtoexe_command's run, with its standard
// options.
#include <iostream>
#include <string_view>

#include "hostopts/standard_options.h"
#include "tools/common/row_output.h"
#include "tools/common/standard_descriptors.h"
#include "tools/common/tool_rows.h"
#include "tools/comtoexe/comtoexe_command.h"
#include "tools/comtoexe/comtoexe_text.h"

namespace {

constexpr std::string_view kHelp =
    R"(Usage: comtoexe NAME.COM NAME.EXE      write NAME.EXE, an EXE program that runs NAME.COM

Wraps a DOS COM program in an EXE header, and talks in French. The names are DOS
names, found without regard to letter case; the COM file is left as it is and an
existing NAME.EXE is never replaced.

Options, before "--" (comtoexe -- --help.COM X.EXE converts --help.COM):
  --help       this text
  --version    the version

Environment: none of its own.

Manual page: man comtoexe (exit statuses under EXIT STATUS)
)";

int Comtoexe(int argc, char** argv) {
  // Nothing reads this object again; it counts only through its lifetime, which must span all
  // output below. As an unnamed temporary it would be gone at the end of its own statement.
  const tools::EscapedRows rows;
  tools::Say(std::cout, comtoexe::text::Banner());
  // The count includes the program's own name, so 3 means exactly two file names. The banner is
  // already out by then and so heads the usage text too.
  if (argc != 3) {
    tools::Say(std::cout, comtoexe::text::Usage());
    return tools::ExitCode(tools::ExitStatus::kUsage);
  }
  return tools::ExitCode(comtoexe::RunComtoexe(argv[1], argv[2], std::cout));
}

}  // namespace

int main(int argc, char** argv) {
  // Stays first: POSIX gives a newly opened file the lowest free descriptor, so one opened while
  // 0, 1 or 2 is closed would take a standard stream's place.
  tools::HoldClosedStandardDescriptors();
  return hostopts::RunWithStandardOptions(argc, argv, "comtoexe", kHelp, &Comtoexe);
}
