// SPDX-License-Identifier: MIT
// LZEXE NAME: compresses NAME.EXE in place.
#include <termios.h>
#include <unistd.h>

#include <iostream>

#include "hostopts/standard_options.h"
#include "tools/common/row_output.h"
#include "tools/common/standard_descriptors.h"
#include "tools/lzformat/commands.h"

namespace {

// An answer shows as DOS's console input shows a key it hands over: the program echoes it,
// unless its input is a terminal that echoes what is typed itself.
bool InputEchoes() {
  termios modes{};
  return ::tcgetattr(STDIN_FILENO, &modes) == 0 && (modes.c_lflag & ECHO) != 0;
}

constexpr std::string_view kHelp = R"(Usage: lzexe NAME      compress NAME.EXE in place

Compresses a DOS program (an EXE file) so that it unpacks itself when it starts, as
LZEXE 0.91 does, and talks in French as LZEXE does. NAME is a DOS name: without an
extension .EXE is added; names are found without regard to letter case. Its questions
(a file with overlays, one packed with EXEPACK) take O or N and Enter on standard input.

Options, before "--" (lzexe -- --help compresses --help.EXE):
  --help       this text
  --version    the version

Environment: none of its own.

Manual page: man lzexe (exit statuses under EXIT STATUS)
)";

int Lzexe(int argc, char** argv) {
  const tools::EscapedRows rows;
  if (argc != 2) {
    std::cout << "Usage : LZEXE NOM   (compacte NOM.EXE)\n";
    return tools::ExitCode(lzformat::ExitStatus::kUsage);
  }
  return tools::ExitCode(lzformat::RunLzexe(argv[1], std::cin, !InputEchoes(), std::cout));
}

}  // namespace

int main(int argc, char** argv) {
  tools::HoldClosedStandardDescriptors();
  return hostopts::RunWithStandardOptions(argc, argv, "lzexe", kHelp, &Lzexe);
}
