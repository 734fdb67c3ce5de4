// SPDX-License-Identifier: MIT
// Host-level long options of a program: "--name" or "--name=value" words of its arguments, up to
// a "--" that ends them. The other words stay in their order for the program's own command line.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace hostopts {

inline constexpr std::string_view kEndOfOptions = "--";

// A long option that a program knows: its name without the two dashes, and whether it is given a
// value ("--format=tsv") or stands alone ("--recursive").
struct LongOption {
  std::string_view name;
  bool takes_value;
};

// A long option as found in the arguments.
struct FoundOption {
  std::string_view name;  // as the program's table spells it
  std::string value;      // empty for an option without a value
};

// The arguments taken apart. `error` is empty when they are well formed; else it says what is
// wrong, for a usage message.
struct CommandLine {
  std::vector<FoundOption> options;  // in the order given
  std::vector<std::string> words;    // every other word, in order, the "--" left out
  size_t first_after_end = 0;        // index in `words` of the first word after "--"
  bool ended = false;                // a "--" was given
  std::string error;
};

// What a word beginning with "--" that names no option of the table is.
enum class UnknownOption {
  kError,  // a wrong command line
  kWord,   // a plain word, as is an option of the table in a wrong form ("--help=x"): the
           // program's own arguments may begin with "--"
};

// Takes argv[1..argc-1] apart against the table. A word beginning with "--" before the first "--"
// alone names an option of the table, or is what `unknown` says; a word of one dash, or of none,
// is a plain word.
CommandLine ParseLongOptions(int argc, const char* const* argv,
                             const std::vector<LongOption>& known,
                             UnknownOption unknown = UnknownOption::kError);

// Whether the option was given; its last value in `value` when it was.
bool FindOption(const CommandLine& line, std::string_view name, std::string* value = nullptr);

}  // namespace hostopts
