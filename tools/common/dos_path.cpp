// SPDX-License-Identifier: MIT
// DOS names on a case-sensitive host.
#include "tools/common/dos_path.h"

#include <system_error>
#include <vector>

#include "dosname/entry_match.h"
#include "dosname/host_names.h"
#include "dosname/letter_case.h"

namespace tools {
namespace {

namespace fs = std::filesystem;

// Turns a DOS name into a host path from left to right, looking each component up in the directory
// that the earlier ones led to. ResolveDosPath takes off the drive and root, then splits the rest;
// FindDosEntry tries the exact host spelling first and scans the directory only when that fails.
bool IsSeparator(char c) {
  return c == '\\' || c == '/';
}

// Empty components are dropped, so `A\\B/` gives `A` and `B`.
std::vector<std::string> SplitComponents(std::string_view text) {
  std::vector<std::string> parts;
  std::string current;
  for (char c : text) {
    if (IsSeparator(c)) {
      if (!current.empty()) parts.push_back(current);
      current.clear();
    } else {
      current.push_back(c);
    }
  }
  if (!current.empty()) parts.push_back(current);
  return parts;
}

}  // namespace

std::optional<std::string> FindDosEntry(const fs::path& dir, std::string_view component,
                                        const AcceptEntry& accept) {
  const fs::path here = dir.empty() ? fs::path(".") : dir;
  std::string exact = dosname::HostName(component);
  std::error_code ec;
  // symlink_status does not follow the link, so a dangling symbolic link still counts as an entry.
  if (fs::exists(fs::symlink_status(here / exact, ec)) && (!accept || accept(here / exact))) {
    return exact;
  }
  dosname::EntryMatch match(component);
  // An unreadable directory ends the loop through `ec` without throwing; names offered before the
  // error still count.
  for (fs::directory_iterator it(here, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (match.Answers(name) && (!accept || accept(it->path()))) match.Offer(name);
  }
  return match.chosen();
}

fs::path ResolveDosPath(std::string_view dos_name) {
  const std::string name = dosname::DosText(dos_name);
  std::string_view rest = name;
  fs::path result;
  if (rest.size() >= 2 && rest[1] == ':' && dosname::AsciiUpper(rest[0]) == 'C') {
    rest.remove_prefix(2);
  }
  if (!rest.empty() && IsSeparator(rest.front())) result = "/";

  bool resolving = true;
  for (const std::string& component : SplitComponents(rest)) {
    // These are appended without a lookup and not folded away, so the host itself resolves `..`,
    // even behind a symbolic link.
    if (component == "." || component == "..") {
      result /= component;
      continue;
    }
    std::optional<std::string> match;
    if (resolving) match = FindDosEntry(result, component);
    if (!match) resolving = false;
    result /= match ? *match : dosname::HostName(component);
  }
  return result;
}

}  // namespace tools
