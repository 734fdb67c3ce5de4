// SPDX-License-Identifier: MIT
// PACKDESK's entry on the host: answers --help and --version, else runs the front end on this
// process's emulated PC.
#include <string_view>

#include "frontend/startup.h"
#include "hostopts/standard_options.h"
#include "pc/program.h"

namespace {

// Connects the host's command line to the front end. Control passes from main to
// RunWithStandardOptions, which gets the help text and RunPackdesk, and from there to PackdeskMain
// by way of pc::RunProgram. The raw string keeps its line breaks, so the text begins right behind
// the opening parenthesis to avoid an empty first line.
constexpr std::string_view kHelp = R"(Usage: packdesk NAME[.EXE]      compress NAME.EXE
       packdesk NAME.COM        convert NAME.COM to NAME.EXE, then compress it
       packdesk NAME[.EXE] /U   decompress NAME.EXE, keeping the compressed file as NAME.OLZ

A full-screen front end on an emulated PC for the DOS compressor LZEXE: it runs the
outside programs lzexe, upackexe, comtoexe and unlzexe in its work window, asks its
questions in dialogs, ends with a summary and gives the file back its date and time.
The parameters are DOS's: one file name, in any letter case, and the switch /U.

Options, before "--" (packdesk -- --help works on a file named --help):
  --help       this text
  --version    the version

Environment:
  PATH         where the outside programs are found
  COMSPEC      the command interpreter that starts them (else packdesk's own command.com)
  TERM         the terminal's terminfo entry: its colours, and whether it addresses the cursor
  NO_COLOR     when set and not empty, the monochrome colour scheme

When neither standard input nor standard output is a terminal, keys are read from
standard input and the final screen is written to standard output as text.

Manual page: man packdesk (exit statuses under EXIT STATUS)
)";

// Has the plain argc and argv form that main hands on as a function pointer, and adds the one
// thing that form has no room for, the entry point to run.
int RunPackdesk(int argc, char** argv) {
  return pc::RunProgram(argc, argv, &packdesk::PackdeskMain);
}

}  // namespace

int main(int argc, char** argv) {
  return hostopts::RunWithStandardOptions(argc, argv, "packdesk", kHelp, &RunPackdesk);
}
