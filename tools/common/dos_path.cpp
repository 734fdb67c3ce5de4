// Case-insensitive resolution of DOS names on a case-sensitive host.
#include "dos_path.h"

#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace tools {
namespace {

char AsciiUpper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (AsciiUpper(a[i]) != AsciiUpper(b[i])) return false;
  }
  return true;
}

// The entry of `dir` that `component` names: its exact spelling, else the first case variant.
std::optional<std::string> MatchEntry(const std::filesystem::path& dir,
                                      const std::string& component) {
  std::error_code ec;
  std::optional<std::string> best;
  const std::filesystem::path here = dir.empty() ? std::filesystem::path(".") : dir;
  for (std::filesystem::directory_iterator it(here, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name == component) return name;
    if (SameIgnoringCase(name, component) && (!best || name < *best)) best = name;
  }
  return best;
}

std::vector<std::string> SplitComponents(std::string_view text) {
  std::vector<std::string> parts;
  std::string current;
  for (char c : text) {
    if (c == '\\' || c == '/') {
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

std::filesystem::path ResolveDosPath(std::string_view dos_name) {
  std::filesystem::path result;
  std::string_view rest = dos_name;
  if (rest.size() >= 2 && rest[1] == ':' && AsciiUpper(rest[0]) == 'C') rest.remove_prefix(2);
  if (!rest.empty() && (rest.front() == '\\' || rest.front() == '/')) result = "/";

  bool resolving = true;
  for (const std::string& component : SplitComponents(rest)) {
    if (component == "." || component == "..") {
      result /= component;
      continue;
    }
    std::optional<std::string> match;
    if (resolving) match = MatchEntry(result, component);
    if (!match) resolving = false;
    result /= match ? *match : component;
  }
  return result;
}

}  // namespace tools
