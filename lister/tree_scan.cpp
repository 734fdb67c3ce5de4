#include "lister/tree_scan.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>

#include "dosname/path_text.h"
#include "lister/file_kind.h"

namespace pakscan {

namespace {

constexpr char kProgramName[] = "pakscan";
constexpr std::string_view kExeSuffix = ".EXE";
constexpr std::string_view kNotFileOrDirectory = "not a file or a directory";
constexpr std::string_view kLoop = "directory loop, not entered again";
constexpr int kFileFlags = O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
constexpr int kDirectoryFlags = O_RDONLY | O_CLOEXEC | O_DIRECTORY;

bool HasExeSuffix(std::string_view name) {
  if (name.size() < kExeSuffix.size()) return false;
  std::string_view end = name.substr(name.size() - kExeSuffix.size());
  for (size_t i = 0; i < end.size(); ++i) {
    char c = end[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c != kExeSuffix[i]) return false;
  }
  return true;
}

unsigned char EntryType(mode_t mode) {
  if (S_ISDIR(mode)) return DT_DIR;
  if (S_ISREG(mode)) return DT_REG;
  if (S_ISLNK(mode)) return DT_LNK;
  return DT_UNKNOWN;
}

struct Entry {
  std::string name;
  unsigned char type;
};

struct DirectoryId {
  dev_t device;
  ino_t inode;
  bool operator==(const DirectoryId&) const = default;
};

class TreeScan {
 public:
  TreeScan(const ScanSettings& settings, std::FILE* out, std::FILE* errors)
      : settings_(settings), out_(out), errors_(errors) {}

  void ScanPath(const std::string& given);
  // Writes the format's heading; false when it could not be written.
  bool WriteHeading();
  // Ends the scan: flushes the records and reports a failure to write them.
  ScanOutcome Finish();
  bool Stopped() const { return output_error_ != 0; }

 private:
  void EnterDirectory(int fd, std::string& path);
  void ScanDirectory(int fd, std::string& path);
  void VisitEntry(int dir_fd, const Entry& entry, std::string& path);
  void ScanFile(int fd, const std::string& path);
  void Write(std::string_view text);
  void Emit(const std::string& path, const FileVerdict& verdict, uint64_t size);
  void Notice(const std::string& path, std::string_view text);
  void Fail(const std::string& path, int error);
  void FailText(const std::string& path, std::string_view text);

  const ScanSettings& settings_;
  std::FILE* out_;
  std::FILE* errors_;
  bool all_read_ = true;
  int output_error_ = 0;                // errno of the write to `out_` that failed
  std::vector<DirectoryId> ancestors_;  // the directories being scanned, outermost first
  std::string record_;
};

void TreeScan::ScanPath(const std::string& given) {
  if (Stopped()) return;
  struct stat st {};
  if (stat(given.c_str(), &st) != 0) return Fail(given, errno);
  if (!S_ISDIR(st.st_mode) && !S_ISREG(st.st_mode)) return FailText(given, kNotFileOrDirectory);
  int fd = open(given.c_str(), S_ISDIR(st.st_mode) ? kDirectoryFlags : kFileFlags);
  if (fd < 0) return Fail(given, errno);
  std::string path = given;
  if (S_ISDIR(st.st_mode)) {
    EnterDirectory(fd, path);
  } else {
    ScanFile(fd, path);
  }
}

void TreeScan::EnterDirectory(int fd, std::string& path) {
  struct stat st {};
  if (fstat(fd, &st) != 0) {
    Fail(path, errno);
    close(fd);
    return;
  }
  const DirectoryId id{st.st_dev, st.st_ino};
  if (std::find(ancestors_.begin(), ancestors_.end(), id) != ancestors_.end()) {
    Notice(path, kLoop);
    close(fd);
    return;
  }
  ancestors_.push_back(id);
  ScanDirectory(fd, path);
  ancestors_.pop_back();
}

void TreeScan::ScanDirectory(int fd, std::string& path) {
  DIR* dir = fdopendir(fd);
  if (!dir) {
    Fail(path, errno);
    close(fd);
    return;
  }
  std::vector<Entry> entries;
  for (;;) {
    errno = 0;
    const dirent* e = readdir(dir);
    if (!e) break;
    std::string_view name = e->d_name;
    if (name == "." || name == "..") continue;
    entries.push_back({std::string(name), e->d_type});
  }
  if (errno != 0) Fail(path, errno);
  std::sort(entries.begin(), entries.end(),
            [](const Entry& a, const Entry& b) { return a.name < b.name; });
  const size_t base = path.size();
  const bool add_separator = path.empty() || path.back() != '/';
  for (const Entry& entry : entries) {
    if (Stopped()) break;
    path.resize(base);
    if (add_separator) path += '/';
    path += entry.name;
    VisitEntry(dirfd(dir), entry, path);
  }
  path.resize(base);
  closedir(dir);
}

void TreeScan::VisitEntry(int dir_fd, const Entry& entry, std::string& path) {
  const char* name = entry.name.c_str();
  unsigned char type = entry.type;
  if (type == DT_UNKNOWN || (type == DT_LNK && settings_.follow)) {
    struct stat st {};
    if (fstatat(dir_fd, name, &st, settings_.follow ? 0 : AT_SYMLINK_NOFOLLOW) != 0) {
      // Gone since the directory was read, or a link that leads nowhere.
      if (HasExeSuffix(entry.name)) Fail(path, errno);
      return;
    }
    type = EntryType(st.st_mode);
  }
  const int no_follow = settings_.follow ? 0 : O_NOFOLLOW;
  if (type == DT_DIR && settings_.recursive) {
    int fd = openat(dir_fd, name, kDirectoryFlags | no_follow);
    if (fd >= 0) {
      EnterDirectory(fd, path);
    } else if (errno != ELOOP) {  // ELOOP: replaced by a link since it was read
      Fail(path, errno);
    }
  } else if (type == DT_REG && HasExeSuffix(entry.name)) {
    int fd = openat(dir_fd, name, kFileFlags | no_follow);
    if (fd >= 0) {
      ScanFile(fd, path);
    } else if (errno != ELOOP) {
      Fail(path, errno);
    }
  }
}

void TreeScan::ScanFile(int fd, const std::string& path) {
  struct stat st {};
  FileVerdict verdict;
  int error = fstat(fd, &st) != 0 ? errno : 0;
  // Anything but a regular file here took the place of one since the directory was read.
  if (error == 0 && S_ISREG(st.st_mode)) error = ClassifyFile(fd, verdict);
  close(fd);
  if (error != 0) return Fail(path, error);
  if (!S_ISREG(st.st_mode)) return;
  const bool compressed = IsLzexeCompressed(verdict);
  if ((settings_.filter == 'C' && !compressed) || (settings_.filter == 'U' && compressed)) return;
  Emit(path, verdict, static_cast<uint64_t>(st.st_size));
}

void TreeScan::Emit(const std::string& path, const FileVerdict& verdict, uint64_t size) {
  record_.clear();
  AppendRecord(record_, settings_.format, path, verdict, size);
  Write(record_);
}

void TreeScan::Write(std::string_view text) {
  if (!Stopped() && std::fwrite(text.data(), 1, text.size(), out_) != text.size()) {
    output_error_ = errno != 0 ? errno : EIO;
  }
}

bool TreeScan::WriteHeading() {
  Write(RecordHeading(settings_.format));
  return !Stopped();
}

ScanOutcome TreeScan::Finish() {
  if (!Stopped() && std::fflush(out_) != 0) output_error_ = errno != 0 ? errno : EIO;
  if (Stopped()) {
    std::fprintf(errors_, "%s: standard output: %s\n", kProgramName, std::strerror(output_error_));
    return ScanOutcome::kOutputFailed;
  }
  return all_read_ ? ScanOutcome::kAllRead : ScanOutcome::kSomeUnread;
}

void TreeScan::Notice(const std::string& path, std::string_view text) {
  std::string line = kProgramName;
  line += ": ";
  dosname::AppendPathText(line, path, dosname::PathForm::kLine);
  line += ": ";
  line += text;
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), errors_);
}

void TreeScan::Fail(const std::string& path, int error) {
  FailText(path, std::strerror(error));
}

void TreeScan::FailText(const std::string& path, std::string_view text) {
  Notice(path, text);
  all_read_ = false;
}

}  // namespace

ScanOutcome ScanPaths(const std::vector<std::string>& paths, const ScanSettings& settings,
                      std::FILE* out, std::FILE* errors) {
  TreeScan scan(settings, out, errors);
  if (scan.WriteHeading()) {
    for (const std::string& path : paths) scan.ScanPath(path);
  }
  return scan.Finish();
}

}  // namespace pakscan
