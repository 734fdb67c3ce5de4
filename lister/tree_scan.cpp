// SPDX-License-Identifier: MIT
#include "lister/tree_scan.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>

#include "dosname/path_text.h"
#include "lister/archive_names.h"
#include "lister/archive_scan.h"
#include "lister/directory_stack.h"
#include "lister/file_hashes.h"
#include "lister/file_kind.h"
#include "lister/record_output.h"
#include "lister/scan_progress.h"
#include "lister/scan_stop.h"
#include "lister/scan_summary.h"

namespace pakscan {

namespace {

constexpr char kProgramName[] = "pakscan";
constexpr std::string_view kNotFileOrDirectory = "not a file or a directory";
constexpr std::string_view kLoop = "directory loop, not entered again";
constexpr std::string_view kOutOfMemory = "out of memory, not scanned";
constexpr std::string_view kMoved = "moved during the scan, the rest of it not scanned";
// O_NONBLOCK keeps the open from waiting on a FIFO that took the place of a file, and O_NOCTTY
// keeps a terminal from becoming the controlling one.
constexpr int kFileFlags = O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
constexpr int kDirectoryFlags = O_RDONLY | O_CLOEXEC | O_DIRECTORY;

// Gives the mode as a directory entry type; devices, pipes and sockets become DT_UNKNOWN, which
// VisitEntry then passes over.
unsigned char EntryType(mode_t mode) {
  if (S_ISDIR(mode)) return DT_DIR;
  if (S_ISREG(mode)) return DT_REG;
  if (S_ISLNK(mode)) return DT_LNK;
  return DT_UNKNOWN;
}

// Walks the given paths and, as the visitor of ScanArchive, also receives the members of archives.
// Both ways use path_ for the name in records and notices, so it must be right before anything is
// emitted or fails.
class TreeScan final : public ArchiveVisitor {
 public:
  TreeScan(const ScanSettings& settings, std::FILE* out, std::FILE* errors)
      : settings_(settings),
        output_(out),
        errors_(errors),
        progress_(errors, settings.progress && isatty(fileno(errors)) != 0) {}

  void ScanPath(const std::string& given);
  void WriteHeading() { output_.Add(RecordHeading(settings_.style)); }
  void Write(const std::string& record);
  // Ends the scan: writes the records held and tells how it went.
  ScanResult Finish();
  bool Stopped() const override { return output_.error() != 0 || StopSignal() != 0; }
  void Member(const std::vector<std::string>& members, const formats::Identity& identity,
              uint64_t size, const FileHashes& hashes) override;
  void MemberFailed(const std::vector<std::string>& members, std::string_view reason) override;
  // The list's own name stands in for the path, so that the notice and the record name the list.
  void ListFailed(const std::string& name, int error) {
    path_ = name;
    Fail(error);
  }

 private:
  void ScanTree(int fd);
  void EnterDirectory(DirectoryStack& stack, int fd, std::string name);
  void LeaveDirectory(DirectoryStack& stack);
  void VisitEntry(DirectoryStack& stack, int dir_fd, const DirectoryEntry& entry);
  void ScanFile(int fd);
  void Emit(const formats::Identity& identity, uint64_t size, const FileHashes& hashes);
  void Notice(std::string_view text, const std::vector<std::string>& members = {});
  void OpenArchive(int fd);
  void Fail(int error);
  void FailText(std::string_view text);
  void ErrorRecord(std::string_view reason, const std::vector<std::string>& members = {});

  // Held by reference: the settings must outlive the scan.
  const ScanSettings& settings_;
  RecordOutput output_;
  std::FILE* errors_;
  ScanProgress progress_;
  ScanSummary summary_;
  // Cleared by each failure except lack of memory, which has its own flag because Finish reports
  // it as a different outcome.
  bool all_read_ = true;
  bool out_of_memory_ = false;
  std::string path_;  // the path of the file or directory at hand
  std::string record_;
};

// A path given by name is followed if it is a link, whatever settings_.follow says, and a file is
// scanned whatever its suffix. The function called with the descriptor takes over closing it.
void TreeScan::ScanPath(const std::string& given) {
  if (Stopped()) return;
  path_ = given;
  struct stat st {};
  // Checked before the open, so that a device or pipe named by the user is not opened at all.
  if (stat(given.c_str(), &st) != 0) return Fail(errno);
  if (!S_ISDIR(st.st_mode) && !S_ISREG(st.st_mode)) return FailText(kNotFileOrDirectory);
  int fd = open(given.c_str(), S_ISDIR(st.st_mode) ? kDirectoryFlags : kFileFlags);
  if (fd < 0) return Fail(errno);
  if (S_ISDIR(st.st_mode)) {
    ScanTree(fd);
  } else if (settings_.archives && HasArchiveSuffix(given)) {
    OpenArchive(fd);
  } else {
    ScanFile(fd);
  }
}

// Visits the entries of the directory `fd` and of those below it, depth first, one level of the
// stack per directory.
void TreeScan::ScanTree(int fd) {
  DirectoryStack stack(settings_.open_directories, settings_.follow);
  EnterDirectory(stack, fd, {});
  while (!stack.empty() && !Stopped()) {
    ScanLevel& level = stack.Innermost();
    if (level.next == level.entries.size()) {
      LeaveDirectory(stack);
      continue;
    }
    // Copied, as the visit may change the stack that holds it. The index moves on first, so that
    // the walk resumes behind a subdirectory once that is left.
    const DirectoryEntry entry = level.entries[level.next++];
    // Cuts path_ back to this directory, as the visit before may have left a longer one: with
    // path_size 3, "src/sub/a.exe" becomes "src", then "src/b.exe".
    path_.resize(level.path_size);
    // A path given as "/" or "src/" keeps its single slash.
    if (path_.empty() || path_.back() != '/') path_ += '/';
    path_ += entry.name;
    VisitEntry(stack, level.fd, entry);
  }
}

// Reads the directory `fd` (the one at path_) and puts it on the stack with its entries, unless
// it is already there.
void TreeScan::EnterDirectory(DirectoryStack& stack, int fd, std::string name) {
  struct stat st {};
  if (fstat(fd, &st) != 0) {
    Fail(errno);
    close(fd);
    return;
  }
  // Device and inode together identify a directory whatever path led to it, which is how a loop
  // through links is found.
  const DirectoryId id{st.st_dev, st.st_ino};
  if (stack.Holds(id)) {
    // A notice only: no error record is written and the outcome of the scan stays as it was.
    Notice(kLoop);
    close(fd);
    return;
  }
  std::vector<DirectoryEntry> entries;
  // After a read error, the entries that were delivered are still visited.
  if (const int error = ReadEntries(fd, entries); error != 0) Fail(error);
  if (entries.empty()) {
    close(fd);
    return;
  }
  // path_.size() is the length that ScanTree cuts back to for each entry. From here on the
  // descriptor belongs to the level and is not closed here.
  stack.Enter({std::move(name), id, std::move(entries), 0, path_.size(), fd});
}

// An error from Leave concerns the directory returned to, not the one left, so path_ is cut back
// to that one before the failure is reported.
void TreeScan::LeaveDirectory(DirectoryStack& stack) {
  const int error = stack.Leave();
  if (error == 0) return;
  ScanLevel& level = stack.Innermost();
  path_.resize(level.path_size);
  if (error == DirectoryStack::kMoved) {
    FailText(kMoved);
  } else {
    Fail(error);
  }
  // Marks the remaining entries as done, so that ScanTree leaves this level too instead of opening
  // names through it.
  level.next = level.entries.size();
}

void TreeScan::VisitEntry(DirectoryStack& stack, int dir_fd, const DirectoryEntry& entry) {
  const char* name = entry.name.c_str();
  unsigned char type = entry.type;
  // Some file systems give no type with the entry, and a link to be followed needs the type of its
  // target. A link that is not followed keeps DT_LNK and matches neither branch below.
  if (type == DT_UNKNOWN || (type == DT_LNK && settings_.follow)) {
    struct stat st {};
    if (fstatat(dir_fd, name, &st, settings_.follow ? 0 : AT_SYMLINK_NOFOLLOW) != 0) {
      // Gone since the directory was read, or a link that leads nowhere.
      if (HasExeSuffix(entry.name)) Fail(errno);
      return;
    }
    type = EntryType(st.st_mode);
  }
  // Guards against an entry that became a link after its type was read.
  const int no_follow = settings_.follow ? 0 : O_NOFOLLOW;
  const bool is_archive = settings_.archives && HasArchiveSuffix(entry.name);
  if (type == DT_DIR && settings_.recursive) {
    int fd = openat(dir_fd, name, kDirectoryFlags | no_follow);
    if (fd >= 0) {
      EnterDirectory(stack, fd, entry.name);
    } else if (errno != ELOOP) {  // ELOOP: replaced by a link since it was read
      Fail(errno);
    }
  } else if (type == DT_REG && (HasExeSuffix(entry.name) || is_archive)) {
    // Below a directory only names with a fitting suffix are opened, unlike a file given to
    // ScanPath.
    int fd = openat(dir_fd, name, kFileFlags | no_follow);
    if (fd < 0) {
      // Without follow, ELOOP means that a link has replaced the file, and it is passed over as
      // other links are.
      if (errno != ELOOP) Fail(errno);
    } else if (is_archive) {
      OpenArchive(fd);
    } else {
      ScanFile(fd);
    }
  }
}

// Closes the descriptor before any return. Classification comes before hashing, because HashFile
// needs the kind found.
void TreeScan::ScanFile(int fd) {
  struct stat st {};
  formats::Identity identity;
  int error = fstat(fd, &st) != 0 ? errno : 0;
  const uint64_t size = static_cast<uint64_t>(st.st_size);
  // Anything but a regular file here took the place of one since the directory was read.
  if (error == 0 && S_ISREG(st.st_mode)) error = ClassifyFile(fd, size, identity);
  FileHashes hashes;
  if (error == 0 && S_ISREG(st.st_mode) && settings_.style.hashes) {
    error = HashFile(fd, identity.kind, hashes);
  }
  close(fd);
  // Fail counts the file through ErrorRecord, so returning before Count keeps it from being
  // counted twice.
  if (error != 0) return Fail(error);
  progress_.Count();
  if (!S_ISREG(st.st_mode)) return;
  const bool compressed = IsLzexeCompressed(identity);
  // 'C' keeps only compressed files and 'U' only the others; any other filter keeps both. What is
  // dropped here still counted as progress, but not in the summary.
  if ((settings_.filter == 'C' && !compressed) || (settings_.filter == 'U' && compressed)) return;
  Emit(identity, size, hashes);
}

// An archive file's members, each as a file; the descriptor is closed.
void TreeScan::OpenArchive(int fd) {
  // Calls back into Member and MemberFailed, which use path_ as the archive's path.
  ScanArchive(fd, *this, settings_.style.hashes);
  close(fd);
}

void TreeScan::Member(const std::vector<std::string>& members, const formats::Identity& identity,
                      uint64_t size, const FileHashes& hashes) {
  progress_.Count();
  const bool compressed = IsLzexeCompressed(identity);
  if ((settings_.filter == 'C' && !compressed) || (settings_.filter == 'U' && compressed)) return;
  summary_.Count(identity.kind);
  record_.clear();
  AppendRecord(record_, settings_.style, path_, identity, size, hashes, members);
  Write(record_);
}

// path_ is still the archive, and the members name the place inside it.
void TreeScan::MemberFailed(const std::vector<std::string>& members, std::string_view reason) {
  Notice(reason, members);
  ErrorRecord(reason, members);
  all_read_ = false;
}

void TreeScan::Emit(const formats::Identity& identity, uint64_t size, const FileHashes& hashes) {
  summary_.Count(identity.kind);
  record_.clear();
  AppendRecord(record_, settings_.style, path_, identity, size, hashes);
  Write(record_);
}

// The progress line goes before a record reaches the terminal.
void TreeScan::Write(const std::string& record) {
  if (output_.at_terminal()) progress_.Clear();
  output_.Add(record);
}

// The flush comes first, because a failed write of the last batch is known only after it, and
// error() is read below.
ScanResult TreeScan::Finish() {
  output_.Flush();
  progress_.Clear();
  if (settings_.summary) {
    const std::string line = summary_.Line();
    std::fwrite(line.data(), 1, line.size(), errors_);
  }
  ScanResult result{.outcome = ScanOutcome::kAllRead, .write_error = output_.error()};
  // The first cause that holds is the outcome: a signal goes before a failed write, that before
  // lack of memory, and that before unread files. write_error is filled in either way.
  if (StopSignal() != 0) {
    result.outcome = ScanOutcome::kStopped;
  } else if (result.write_error != 0) {
    result.outcome = ScanOutcome::kOutputFailed;
  } else if (out_of_memory_) {
    result.outcome = ScanOutcome::kOutOfMemory;
  } else if (!all_read_) {
    result.outcome = ScanOutcome::kSomeUnread;
  }
  return result;
}

// Written at once, so it can appear ahead of records that output_ still holds.
void TreeScan::Notice(std::string_view text, const std::vector<std::string>& members) {
  progress_.Clear();
  std::string line = kProgramName;
  line += ": ";
  AppendMemberPath(line, path_, members);
  line += ": ";
  line += text;
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), errors_);
}

// A file or directory that could not be read; one that did not fit in memory is told apart.
void TreeScan::Fail(int error) {
  if (error == ENOMEM) {
    out_of_memory_ = true;
    Notice(kOutOfMemory);
    ErrorRecord(kOutOfMemory);
    return;
  }
  FailText(std::strerror(error));
}

// Tells the failure twice: as a notice on the error stream and as a record among the results.
void TreeScan::FailText(std::string_view text) {
  Notice(text);
  ErrorRecord(text);
  all_read_ = false;
}

// Counts in the summary for each format, although kLine leaves record_ empty and so adds nothing
// to the output.
void TreeScan::ErrorRecord(std::string_view reason, const std::vector<std::string>& members) {
  summary_.CountError();
  progress_.Count();
  record_.clear();
  AppendErrorRecord(record_, settings_.style, path_, reason, members);
  Write(record_);
}

}  // namespace

ScanResult ScanPaths(PathList& paths, const ScanSettings& settings, std::FILE* out,
                     std::FILE* errors) {
  TreeScan scan(settings, out, errors);
  scan.WriteHeading();
  // Stopped is asked before Next, so no further path is taken from the list once the scan is to
  // stop.
  for (std::string path; !scan.Stopped() && paths.Next(path);) scan.ScanPath(path);
  // Reported after the paths that could still be read from the list have been scanned.
  if (paths.error() != 0) scan.ListFailed(paths.list_name(), paths.error());
  return scan.Finish();
}

}  // namespace pakscan
