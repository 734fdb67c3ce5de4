// The two command-line programs, as functions over streams so that they can be driven in tests.
#pragma once

#include <istream>
#include <ostream>
#include <string_view>

namespace lzformat {

// Exit statuses of both programs.
enum class ExitStatus : int {
  kDone = 0,         // compressed, or decompressed
  kNothingDone = 1,  // refused or stopped: the file is not an LZEXE file, already compressed,
                     // not worth compressing, or the user chose to stop
  kFailed = 2,       // bad input, missing file, failed write, wrong command line
};

// LZEXE NAME: compresses NAME.EXE (NAME as DOS gives it; an extension given is kept) in place.
// Questions are answered by lines from `answers`; `echo_answers` writes the answer taken
// behind the question (for input that is not typed on a terminal).
ExitStatus RunLzexe(std::string_view name, std::istream& answers, bool echo_answers,
                    std::ostream& out);

// UNLZEXE NAME.EXE TARGET.EXE: writes the decompressed program to TARGET.
ExitStatus RunUnlzexe(std::string_view source, std::string_view target, std::ostream& out);

}  // namespace lzformat
