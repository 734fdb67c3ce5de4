// SPDX-License-Identifier: MIT
#include "lister/full_path.h"

#include <vector>

#include "dosname/letter_case.h"
#include "lister/text.h"
#include "pc/dos/directory.h"

namespace pakscan {

namespace {

bool IsSeparator(char c) {
  return c == '\\' || c == '/';
}

bool IsLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// The path after the drive, from its leading separator, as a list of steps with "." and ".."
// applied.
std::vector<std::string_view> Steps(std::string_view path) {
  std::vector<std::string_view> steps;
  while (!path.empty()) {
    path.remove_prefix(1);
    size_t end = 0;
    while (end < path.size() && !IsSeparator(path[end])) ++end;
    std::string_view step = path.substr(0, end);
    path.remove_prefix(end);
    if (step == ".") continue;
    if (step == "..") {
      if (!steps.empty()) steps.pop_back();
      continue;
    }
    steps.push_back(step);
  }
  return steps;
}

}  // namespace

std::string FullPath(std::string_view spec) {
  std::string upper = dosname::AsciiUpperText(spec);
  std::string_view rest = upper;
  char drive = 0;
  if (rest.size() >= 2 && IsLetter(rest[0]) && rest[1] == ':') {
    drive = rest[0];
    rest.remove_prefix(2);
  } else {
    drive = static_cast<char>('A' + pc::dos::GetCurrentDrive());
  }
  std::string absolute;
  if (rest.empty() || !IsSeparator(rest[0])) {
    std::string current;
    if (!pc::dos::GetCurrentDirectory(static_cast<uint8_t>(drive - 'A' + 1), current).ok()) {
      current.clear();
    }
// GCC 12 at -O3 takes the copy inside `"\\" + name` for one that overlaps itself (its known
// -Wrestrict false positive for a literal added to a temporary string); the two never overlap.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
    absolute = "\\" + dosname::AsciiUpperText(current);
#pragma GCC diagnostic pop
    if (!current.empty()) absolute += '\\';
  }
  absolute.append(rest);

  std::string full{drive, ':'};
  for (std::string_view step : Steps(absolute)) full.append("\\").append(step);
  if (full.back() == ':') full += '\\';
  return full;
}

std::string_view DirectoryPart(std::string_view path) {
  size_t last = path.find_last_of("\\/:");
  return last == std::string_view::npos ? std::string_view() : path.substr(0, last + 1);
}

}  // namespace pakscan
