// SPDX-License-Identifier: MIT
// PAKSCAN's entry on the host. --help and --version are answered; the other long options ask for
// the scan of host files and directory trees; without them the listing runs on this process's
// emulated PC, its command tail built from the words left (a "--" that ended the options is not
// part of it).
#include <cstdio>
#include <optional>
#include <string_view>
#include <utility>

#include "hostopts/long_options.h"
#include "hostopts/standard_options.h"
#include "lister/host_scan.h"
#include "lister/pakscan.h"
#include "pc/program.h"

namespace {

constexpr std::string_view kHelp = R"(Usage: pakscan [FILESPEC] [/A|/C|/U]
       pakscan --recursive|--follow|--format=tsv|json|--files-from=FILE [PATH...]

Lists which EXE files the DOS compressor LZEXE (versions 0.90 and 0.91) compressed, on
an emulated PC. The parameters are DOS's: a file specification with wildcards (default
*.EXE in the current directory; quote it, as in '*.EXE', so that the shell leaves it
alone), and /A all files, /C only compressed ones, /U only uncompressed ones.

Options, before "--" (pakscan -- --help lists a file specification --help):
  --help          this text
  --version       the version
  --recursive     scan host directories and every directory below them
  --follow        follow symbolic links met in directories
  --format=FORM   records as tsv or json
  --files-from=FILE  scan the paths listed in FILE (- for standard input) too,
                  one a line
  --null          paths in the list, and text and tsv records, end with NUL
  --summary       the count of each kind on standard error at the end
  --hash          sha1, image_sha1 (of a plain program's load image) and crc32
  --archives      list the EXE members of ZIP, LHA, 7z, tar and ISO archives

Environment: none of its own; the listing's text is UTF-8 whatever the locale.

Manual page: man pakscan (exit statuses under EXIT STATUS)
)";

}  // namespace

int main(int argc, char** argv) {
  hostopts::CommandLine line = hostopts::ParseLongOptions(
      argc, argv, hostopts::WithStandardOptions(pakscan::kHostScanOptions));
  if (!line.error.empty()) return pakscan::HostUsageError(line.error, stderr);
  if (std::optional<int> answered =
          hostopts::AnswerStandardOptions(line, "pakscan", kHelp, stdout)) {
    return *answered;
  }
  if (pakscan::WantsHostScan(line)) return pakscan::RunHostScan(line, stdin, stdout, stderr);
  hostopts::ProgramArguments arguments(argv[0], std::move(line));
  return pc::RunProgram(arguments.argc(), arguments.argv(), &pakscan::PakscanMain);
}
