// SPDX-License-Identifier: MIT
#include "lister/host_scan.h"

#include <fcntl.h>

#include <cerrno>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "dosname/letter_case.h"
#include "lister/exit_status.h"
#include "lister/scan_stop.h"
#include "lister/tree_scan.h"
#include "pc/dos/output_failure.h"

namespace pakscan {

namespace {

// Runs the scan of host files from a parsed command line and turns its outcome into an exit
// status. ReadCommandLine fills the settings and paths or gives a message, which ends the run with
// the usage text before anything is scanned. RunHostScan then checks that the output is open,
// gathers the paths, has stop signals caught and hands over to ScanPaths. Records go to one stream
// and notices to another.
constexpr std::string_view kProgramName = "pakscan";
constexpr std::string_view kRecursive = "recursive";
constexpr std::string_view kFollow = "follow";
constexpr std::string_view kFormat = "format";
constexpr std::string_view kFilesFrom = "files-from";
constexpr std::string_view kNull = "null";
constexpr std::string_view kSummary = "summary";
constexpr std::string_view kHash = "hash";
constexpr std::string_view kArchives = "archives";
constexpr char kCurrentDirectory[] = ".";
constexpr char kUsage[] =
    "usage: pakscan [--recursive] [--follow] [--format=tsv|json] [--files-from=FILE [--null]]\n"
    "               [--summary] [--hash] [--archives] [/A|/C|/U] [--] [PATH...]\n"
    "       pakscan [filespec] [/A|/C|/U]   (the listing)\n";

// The filter letter a word names ("/A", "/c", ...), or '\0'.
char FilterLetter(const std::string& word) {
  // Exactly two characters count, so /usr or /ab stays a path.
  if (word.size() != 2 || word[0] != '/') return '\0';
  const char letter = dosname::AsciiUpper(word[1]);
  return letter == 'A' || letter == 'C' || letter == 'U' ? letter : '\0';
}

// The settings, the paths of the command line and the name of a list of paths (empty for none);
// the message of a usage error, if any.
std::optional<std::string> ReadCommandLine(const hostopts::CommandLine& line,
                                           ScanSettings& settings, std::vector<std::string>& paths,
                                           std::string& list_name) {
  settings.recursive = hostopts::FindOption(line, kRecursive);
  settings.follow = hostopts::FindOption(line, kFollow);
  settings.summary = hostopts::FindOption(line, kSummary);
  settings.style.hashes = hostopts::FindOption(line, kHash);
  settings.archives = hostopts::FindOption(line, kArchives);
  settings.style.members = settings.archives;
  std::string format;
  if (hostopts::FindOption(line, kFormat, &format)) {
    const std::optional<RecordFormat> named = hostopts::RecordFormatNamed(format);
    if (!named) return "unknown format " + format + " (tsv or json)";
    settings.style.format = *named;
  }
  for (size_t i = 0; i < line.words.size(); ++i) {
    // Words from first_after_end on are paths even when they read like a filter, so a host path /A
    // can be named after --. Of several filters the last one counts.
    const char letter = i < line.first_after_end ? FilterLetter(line.words[i]) : '\0';
    if (letter != '\0') {
      settings.filter = letter;
    } else {
      paths.push_back(line.words[i]);
    }
  }
  const bool has_list = hostopts::FindOption(line, kFilesFrom, &list_name);
  if (has_list && list_name.empty()) return "--files-from needs a file name (- for standard input)";
  // RunHostScan also splits the path list at this character, so --null acts on the input list as
  // well as on the records.
  if (hostopts::FindOption(line, kNull)) settings.style.end = '\0';
  // A list given by --files-from rules out this default, even when the list turns out to be empty.
  if (paths.empty() && !has_list) paths.emplace_back(kCurrentDirectory);
  return std::nullopt;
}

// The one notice of a failed write of the records, and the status it ends the scan with.
int WriteFailure(int error, std::FILE* errors) {
  const uint8_t code = pc::dos::OutputRunTimeError(error);
  const std::string notice = pc::dos::OutputFailureNotice(kProgramName, code) + "\n";
  std::fwrite(notice.data(), 1, notice.size(), errors);
  return code;
}

bool IsClosed(std::FILE* stream) {
  // EBADF means the descriptor is not open; a failure with another error does not count as closed.
  return fcntl(fileno(stream), F_GETFD) < 0 && errno == EBADF;
}

}  // namespace

const std::vector<hostopts::LongOption> kHostScanOptions = {
    {kRecursive, false}, {kFollow, false},  {kFormat, true}, {kFilesFrom, true},
    {kNull, false},      {kSummary, false}, {kHash, false},  {kArchives, false},
};

bool WantsHostScan(const hostopts::CommandLine& line) {
  // Filters such as /C arrive among the words, so a line of filters and paths alone does not ask
  // for the scan.
  return !line.options.empty();
}

int HostUsageError(const std::string& message, std::FILE* errors) {
  std::fprintf(errors, "pakscan: %s\n%s", message.c_str(), kUsage);
  return kScanBadUsage;
}

int RunHostScan(const hostopts::CommandLine& line, std::FILE* input, std::FILE* out,
                std::FILE* errors) {
  ScanSettings settings;
  std::vector<std::string> given;
  std::string list_name;
  if (std::optional<std::string> error = ReadCommandLine(line, settings, given, list_name)) {
    return HostUsageError(*error, errors);
  }
  // Started without standard output: no record could be written, and a directory opened would
  // take its number.
  if (IsClosed(out)) return WriteFailure(EBADF, errors);
  // JSON Lines keep their line feeds: a JSON text holds none of its own.
  const char list_separator = settings.style.end;
  // The separator had to be copied first because this overwrites it: with --null --format=json the
  // path list is split at NUL while the records end in line feeds.
  if (settings.style.format == RecordFormat::kJson) settings.style.end = '\n';
  PathList paths(std::move(given), list_separator);
  if (!list_name.empty()) paths.ReadList(list_name, input);
  CatchStopSignals();
  const ScanResult result = ScanPaths(paths, settings, out, errors);
  // The notice is written for a write error under any outcome, but its status is returned for
  // kOutputFailed alone; a stopped scan still ends by its signal.
  const int status = result.write_error != 0 ? WriteFailure(result.write_error, errors) : 0;
  switch (result.outcome) {
    case ScanOutcome::kAllRead:
      return kScanAllRead;
    case ScanOutcome::kSomeUnread:
      return kScanSomeUnread;
    case ScanOutcome::kOutOfMemory:
      return kScanOutOfMemory;
    case ScanOutcome::kOutputFailed:
      return status;
    case ScanOutcome::kStopped:
      break;
  }
  // Reached for kStopped; no status is returned after it, so this call must not come back.
  EndByStopSignal();
}

}  // namespace pakscan
