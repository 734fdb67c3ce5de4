// SPDX-License-Identifier: MIT
// How a run of LZEXE, UNLZEXE, UPACKEXE or COMTOEXE ends, as the exit status a calling script
// sees. Each number means one thing in all four programs; --help and --version end with 0, or
// with 74 when standard output would not take the answer (hostopts/standard_options.h).
#pragma once

namespace tools {

enum class ExitStatus : int {
  kDone = 0,         // the file was made or changed (UNLZEXE --test: every file is sound)
  kNothingDone = 1,  // refused or stopped: not the right kind of file (one larger than any DOS
                     // program included), already done, not worth it, the user chose to stop, a
                     // symbolic link, a file with other hard links or a name already taken; no
                     // file changed (UNLZEXE --test: a file is not sound)
  kFailed = 2,       // a file could not be read or written, is damaged or cannot be proven
                     // whole, a written result did not prove, or there was no memory for the
                     // work; no file changed (UNLZEXE --test: a file could not be read or
                     // checked, or the lines could not all be written to standard output)
  kUsage = 64,       // the command line is wrong (the usage is shown); nothing ran
};

constexpr int ExitCode(ExitStatus status) {
  return static_cast<int>(status);
}

}  // namespace tools
