// SPDX-License-Identifier: MIT
#include "hostopts/long_options.h"

#include <algorithm>

namespace hostopts {
namespace {

// Sorts a program's arguments into known options, plain words and an error. ParseLongOptions walks
// the words and gives those that begin with two dashes to TakeOption, which checks them against
// the table and reports failure through the line's error field. FindOption then searches the
// options collected.
constexpr std::string_view kLongPrefix = "--";
constexpr char kValueSeparator = '=';

// The result points into `known`, so it holds only while that vector is unchanged; nullptr means
// no such name.
const LongOption* Lookup(const std::vector<LongOption>& known, std::string_view name) {
  auto it = std::find_if(known.begin(), known.end(),
                         [name](const LongOption& option) { return option.name == name; });
  return it == known.end() ? nullptr : &*it;
}

// Adds the option the word names to `line`, or sets its error.
void TakeOption(std::string_view word, const std::vector<LongOption>& known, CommandLine& line) {
  std::string_view body = word.substr(kLongPrefix.size());
  // Only the first "=" separates: "--format=a=b" gives the name "format" and the value "a=b".
  // Without one, separator is npos and the name is the whole body.
  size_t separator = body.find(kValueSeparator);
  std::string_view name = body.substr(0, separator);
  const LongOption* option = Lookup(known, name);
  if (!option) {
    line.error = "unknown option " + std::string(word);
  } else if (option->takes_value && separator == std::string_view::npos) {
    line.error =
        "option --" + std::string(name) + " needs a value (--" + std::string(name) + "=...)";
  } else if (!option->takes_value && separator != std::string_view::npos) {
    line.error = "option --" + std::string(name) + " takes no value";
  } else {
    std::string value = separator == std::string_view::npos
                            ? std::string()
                            : std::string(body.substr(separator + 1));
    // The name is the table's view, not a view of the argument, so the characters behind the table
    // must outlive the parsed line.
    line.options.push_back({option->name, std::move(value)});
  }
}

}  // namespace

CommandLine ParseLongOptions(int argc, const char* const* argv,
                             const std::vector<LongOption>& known, UnknownOption unknown) {
  CommandLine line;
  for (int i = 1; i < argc; ++i) {
    std::string_view word = argv[i];
    // Tested before the prefix, because "--" begins with the prefix too and would be looked up as
    // an option with an empty name. Once ended is set, a further "--" is a plain word.
    if (!line.ended && word == kEndOfOptions) {
      line.ended = true;
      // For "a -- b" this is 1, the index that "b" is about to get.
      line.first_after_end = line.words.size();
    } else if (!line.ended && word.starts_with(kLongPrefix)) {
      TakeOption(word, known, line);
      if (!line.error.empty() && unknown == UnknownOption::kError) return line;
      if (!line.error.empty()) {
        // A leftover error would make the next good option look like a failed one.
        line.error.clear();
        line.words.emplace_back(word);
      }
    } else {
      line.words.emplace_back(word);
    }
  }
  // Without a "--" the index is one past the last word, so no word counts as following it.
  if (!line.ended) line.first_after_end = line.words.size();
  return line;
}

bool FindOption(const CommandLine& line, std::string_view name, std::string* value) {
  bool found = false;
  for (const FoundOption& option : line.options) {
    if (option.name != name) continue;
    found = true;
    // The loop runs on after a match, so a repeated option yields its last value; without a match
    // `value` is left untouched.
    if (value) *value = option.value;
  }
  return found;
}

}  // namespace hostopts
