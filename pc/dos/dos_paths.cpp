// SPDX-License-Identifier: MIT
#include "pc/dos/dos_paths.h"

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <vector>

#include "dosname/entry_match.h"
#include "dosname/letter_case.h"
#include "pc/dos/state.h"
#include "pc/hostfs/host_files.h"
#include "pc/machine.h"

namespace pc::dos {

namespace {

bool IsSeparator(char c) {
  return c == '\\' || c == '/';
}
bool HasWildcard(std::string_view s) {
  return s.find_first_of("*?") != std::string_view::npos;
}

int HostWorkingDirectory(std::string& cwd) {
  std::string& known = Machine::Current().dos().working_directory;
  if (known.empty()) {
    std::string buffer(PATH_MAX, '\0');
    if (::getcwd(buffer.data(), buffer.size()) == nullptr) return errno;
    known = buffer.c_str();
  }
  cwd = known;
  return 0;
}

// The components of a host path, empty ones left out.
std::vector<std::string_view> SplitHostPath(std::string_view path) {
  std::vector<std::string_view> components;
  size_t start = 0;
  while (start < path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    if (end > start) components.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  return components;
}

constexpr size_t kUsualDepth = 8;  // components a name has at most as a rule

// The first separator at or after `from`, or npos.
size_t FindSeparator(std::string_view name, size_t from) {
  for (size_t i = from; i < name.size(); ++i) {
    if (IsSeparator(name[i])) return i;
  }
  return std::string_view::npos;
}

// Appends a code page 437 component to a host path, as the host spells it.
void AppendComponent(std::string& path, std::string_view component) {
  if (path.empty() || path.back() != '/') path += '/';
  path += dosname::HostName(component);
}

DosPath Fail(DosPath p, NameFault fault, int host_error = 0) {
  p.fault = fault;
  p.host_error = host_error;
  return p;
}

// A host error met while looking a component up: ENOENT and ENOTDIR mean a missing path.
DosPath LookupFailure(DosPath p, int error) {
  if (error == ENOENT || error == ENOTDIR) return Fail(std::move(p), NameFault::kBadPath);
  return Fail(std::move(p), NameFault::kHostError, error);
}

}  // namespace

std::string JoinHostPath(const std::string& dir, const std::string& name) {
  if (dir.empty() || dir.back() == '/') return dir + name;
  return dir + "/" + name;
}

int FindEntry(const std::string& dir, std::string_view component, std::string& host_name,
              struct stat& st) {
  std::string exact = dosname::HostName(component);
  if (hostfs::Stat(JoinHostPath(dir, exact), st) == 0) {
    host_name = exact;
    return 0;
  }
  if (errno != ENOENT) return errno;

  // No entry of that spelling: read the directory.
  hostfs::Directory listing(dir);
  dosname::EntryMatch match(component);
  while (auto name = listing.Next()) match.Consider(*name);
  if (listing.error() != 0) return listing.error();
  if (!match.chosen()) return ENOENT;
  if (hostfs::Stat(JoinHostPath(dir, *match.chosen()), st) != 0) return errno;
  host_name = *match.chosen();
  return 0;
}

namespace {

// The drive part: a letter and a colon in front of the name, taken off it. Only C: is a drive
// with files; p.drive receives the drive named.
NameFault TakeDrive(std::string_view& name, DosPath& p) {
  if (name.size() < 2 || name[1] != ':') return NameFault::kNone;
  uint8_t letter = dosname::DosUpper(static_cast<uint8_t>(name[0]));
  if (letter < 'A' || letter > 'Z') return NameFault::kInvalidDrive;
  p.drive = static_cast<uint8_t>(letter - 'A');
  if (p.drive == kDriveA || p.drive == kDriveB) return NameFault::kNoDisk;
  if (p.drive != kDriveC) return NameFault::kInvalidDrive;
  name.remove_prefix(2);
  return NameFault::kNone;
}

// The host directory the DOS components start from: the root for a name that begins with a
// separator (taken off it), else the working directory. 0, or the host error.
int StartDirectory(std::string_view& name, std::string& base) {
  base = "/";
  if (!name.empty() && IsSeparator(name[0])) {
    name.remove_prefix(1);
    return 0;
  }
  return HostWorkingDirectory(base);
}

// The components of the name still to be matched, "." and ".." applied; a ".." above the first
// component takes base up a level. A pattern's last component goes to `pattern`.
NameFault CollectSteps(std::string_view name, Leaf leaf, std::string& base,
                       std::vector<std::string_view>& steps, std::string& pattern) {
  steps.reserve(kUsualDepth);
  for (size_t start = 0, end = 0; end != std::string_view::npos; start = end + 1) {
    end = FindSeparator(name, start);
    std::string_view part = name.substr(start, end == std::string_view::npos ? end : end - start);
    bool last = end == std::string_view::npos;
    if (last && leaf == Leaf::kPattern) {
      pattern = part;
      break;
    }
    if (part.empty()) return last ? NameFault::kBadName : NameFault::kBadPath;
    if (part == ".") continue;
    if (part == "..") {
      if (!steps.empty()) {
        steps.pop_back();
      } else if (base == "/") {
        return NameFault::kBadPath;
      } else {
        base.resize(std::max<size_t>(base.rfind('/'), 1));
      }
      continue;
    }
    if (HasWildcard(part)) return last ? NameFault::kBadName : NameFault::kBadPath;
    steps.push_back(part);
  }
  return NameFault::kNone;
}

// A plain name without a component of its own: the entry is the start directory itself, the
// root or the last host component of the working directory ("." or ".." led there).
DosPath StartDirectoryEntry(DosPath p, const std::string& base, Leaf leaf) {
  if (base == "/") {
    p.dir = p.path = "/";
    if (leaf == Leaf::kUnchecked) return p;
    if (hostfs::Stat(p.path, p.st) != 0) return Fail(p, NameFault::kHostError, errno);
    p.exists = true;
    return p;
  }
  size_t slash = base.rfind('/');
  p.leaf = dosname::DosName(std::string_view(base).substr(slash + 1));
  p.path = base;
  p.dir = base.substr(0, std::max<size_t>(slash, 1));
  if (leaf == Leaf::kUnchecked) return p;
  if (hostfs::Stat(p.path, p.st) != 0) return LookupFailure(p, errno);
  p.exists = true;
  return p;
}

// Every component spelt exactly as on the host: one host call settles it. True when it did (or
// when the leaf is not to be looked up); p then holds the result.
bool ResolveAsSpelt(DosPath& p, const std::string& base, const std::vector<std::string_view>& steps,
                    std::string_view entry, Leaf leaf) {
  p.dir = base;
  for (std::string_view step : steps) AppendComponent(p.dir, step);
  if (leaf == Leaf::kPattern) {
    struct stat st {};
    return steps.empty() || (hostfs::Stat(p.dir, st) == 0 && S_ISDIR(st.st_mode));
  }
  p.path.reserve(p.dir.size() + entry.size() + 1);
  p.path = p.dir;
  AppendComponent(p.path, entry);
  if (leaf == Leaf::kUnchecked) return true;
  if (hostfs::Stat(p.path, p.st) != 0) return false;
  p.exists = true;
  return true;
}

// The component walk: each directory on the way and then the entry matched without regard to
// case. A missing entry is no fault: its path is the name as given, in the directory found.
DosPath WalkComponents(DosPath p, const std::string& base,
                       const std::vector<std::string_view>& steps, std::string_view entry,
                       Leaf leaf) {
  p.st = {};
  p.dir = base;
  for (std::string_view step : steps) {
    std::string host_name;
    struct stat st {};
    if (int error = FindEntry(p.dir, step, host_name, st)) return LookupFailure(p, error);
    if (!S_ISDIR(st.st_mode)) return Fail(p, NameFault::kBadPath);
    p.dir = JoinHostPath(p.dir, host_name);
  }
  if (leaf == Leaf::kPattern) return p;
  std::string host_name;
  int error = FindEntry(p.dir, entry, host_name, p.st);
  if (error == ENOENT) {
    p.path = JoinHostPath(p.dir, dosname::HostName(entry));
    return p;
  }
  if (error != 0) return LookupFailure(p, error);
  p.path = JoinHostPath(p.dir, host_name);
  p.exists = true;
  return p;
}

}  // namespace

DosPath ResolveDosName(std::string_view name, Leaf leaf) {
  DosPath p;
  name = name.substr(0, name.find('\0'));
  if (name.size() > kMaxDosName) return Fail(p, NameFault::kBadPath);
  if (NameFault fault = TakeDrive(name, p); fault != NameFault::kNone) return Fail(p, fault);

  std::string base;
  if (int error = StartDirectory(name, base)) return Fail(p, NameFault::kHostError, error);
  std::vector<std::string_view> steps;
  if (NameFault fault = CollectSteps(name, leaf, base, steps, p.leaf); fault != NameFault::kNone) {
    return Fail(p, fault);
  }

  if (leaf != Leaf::kPattern && steps.empty()) return StartDirectoryEntry(p, base, leaf);
  std::string_view entry;
  if (leaf != Leaf::kPattern) {
    entry = steps.back();
    steps.pop_back();
    p.leaf = entry;
  }
  if (ResolveAsSpelt(p, base, steps, entry, leaf)) return p;
  return WalkComponents(p, base, steps, entry, leaf);
}

int DosWorkingDirectory(std::string& path) {
  std::string cwd;
  if (int error = HostWorkingDirectory(cwd)) return error;
  path.clear();
  for (std::string_view component : SplitHostPath(cwd)) {
    if (!path.empty()) path += '\\';
    path += dosname::DosName(component);
  }
  return 0;
}

}  // namespace pc::dos
