#include "pc/host/dos_paths.h"

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <vector>

#include "dosname/entry_match.h"
#include "dosname/letter_case.h"
#include "pc/dos/state.h"
#include "pc/host/host_files.h"
#include "pc/machine.h"

namespace pc {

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

DosPath ResolveDosName(std::string_view name, Leaf leaf) {
  DosPath p;
  name = name.substr(0, name.find('\0'));
  if (name.size() > kMaxDosName) return Fail(p, NameFault::kBadPath);

  if (name.size() >= 2 && name[1] == ':') {
    uint8_t letter = dosname::DosUpper(static_cast<uint8_t>(name[0]));
    if (letter < 'A' || letter > 'Z') return Fail(p, NameFault::kInvalidDrive);
    p.drive = static_cast<uint8_t>(letter - 'A');
    if (p.drive == kDriveA || p.drive == kDriveB) return Fail(p, NameFault::kNoDisk);
    if (p.drive != kDriveC) return Fail(p, NameFault::kInvalidDrive);
    name.remove_prefix(2);
  }

  // The host directory the DOS components start from, and the components still to match.
  std::string base = "/";
  if (!name.empty() && IsSeparator(name[0])) {
    name.remove_prefix(1);
  } else if (int error = HostWorkingDirectory(base)) {
    return Fail(p, NameFault::kHostError, error);
  }
  std::vector<std::string_view> steps;
  steps.reserve(kUsualDepth);
  for (size_t start = 0, end = 0; end != std::string_view::npos; start = end + 1) {
    end = FindSeparator(name, start);
    std::string_view part = name.substr(start, end == std::string_view::npos ? end : end - start);
    bool last = end == std::string_view::npos;
    if (last && leaf == Leaf::kPattern) {
      p.leaf = part;
      break;
    }
    if (part.empty()) return Fail(p, last ? NameFault::kBadName : NameFault::kBadPath);
    if (part == ".") continue;
    if (part == "..") {
      if (!steps.empty()) {
        steps.pop_back();
      } else if (base == "/") {
        return Fail(p, NameFault::kBadPath);
      } else {
        base.resize(std::max<size_t>(base.rfind('/'), 1));
      }
      continue;
    }
    if (HasWildcard(part)) return Fail(p, last ? NameFault::kBadName : NameFault::kBadPath);
    steps.push_back(part);
  }

  // For a plain name the last component is the entry itself: a DOS component, the last host
  // component of the working directory ("." or ".." led there), or none for the root.
  if (leaf != Leaf::kPattern && steps.empty()) {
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
  std::string_view entry;
  if (leaf != Leaf::kPattern) {
    entry = steps.back();
    steps.pop_back();
    p.leaf = entry;
  }

  // Every component spelt exactly as on the host: one host call settles it.
  p.dir = base;
  for (std::string_view step : steps) AppendComponent(p.dir, step);
  if (leaf == Leaf::kPattern) {
    struct stat st {};
    if (steps.empty() || (hostfs::Stat(p.dir, st) == 0 && S_ISDIR(st.st_mode))) return p;
  } else {
    p.path.reserve(p.dir.size() + entry.size() + 1);
    p.path = p.dir;
    AppendComponent(p.path, entry);
    if (leaf == Leaf::kUnchecked) return p;
    if (hostfs::Stat(p.path, p.st) == 0) {
      p.exists = true;
      return p;
    }
  }

  // Else component by component, each matched without regard to case.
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

}  // namespace pc
