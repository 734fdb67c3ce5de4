// SPDX-License-Identifier: MIT
#include "lister/archive_names.h"

#include <array>

#include "dosname/letter_case.h"

namespace pakscan {

namespace {

// Tests names by their ending, whatever the case of their ASCII letters. Both public functions go
// through EndsWith, which raises only the name's letters, so the suffixes in the tables must be
// spelt in capitals.
constexpr std::string_view kExeSuffix = ".EXE";
// ".TAR.GZ" ends in none of the others, so it is listed.
constexpr std::array<std::string_view, 8> kArchiveSuffixes = {".ZIP", ".LZH", ".LHA",    ".7Z",
                                                              ".TAR", ".TGZ", ".TAR.GZ", ".ISO"};

bool EndsWith(std::string_view name, std::string_view suffix) {
  // Keeps the subtraction below from wrapping round for a name shorter than the suffix. An equal
  // length passes, so ".exe" alone counts as a match.
  if (name.size() < suffix.size()) return false;
  const std::string_view end = name.substr(name.size() - suffix.size());
  for (size_t i = 0; i < end.size(); ++i) {
    if (dosname::AsciiUpper(end[i]) != suffix[i]) return false;
  }
  return true;
}

}  // namespace

bool HasExeSuffix(std::string_view name) {
  return EndsWith(name, kExeSuffix);
}

bool HasArchiveSuffix(std::string_view name) {
  for (const std::string_view suffix : kArchiveSuffixes) {
    if (EndsWith(name, suffix)) return true;
  }
  return false;
}

}  // namespace pakscan
