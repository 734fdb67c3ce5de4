#include "lister/host_scan.h"

#include <string>
#include <string_view>

#include "lister/tree_scan.h"

namespace pakscan {

namespace {

constexpr std::string_view kRecursive = "recursive";
constexpr std::string_view kFollow = "follow";
constexpr std::string_view kFormat = "format";
constexpr std::string_view kFormatTsv = "tsv";
constexpr std::string_view kFormatJson = "json";
constexpr char kCurrentDirectory[] = ".";
constexpr char kUsage[] =
    "usage: pakscan [--recursive] [--follow] [--format=tsv|json] [/A|/C|/U] [--] [PATH...]\n"
    "       pakscan [filespec] [/A|/C|/U]   (the listing)\n";

// The filter letter a word names ("/A", "/c", ...), or '\0'.
char FilterLetter(const std::string& word) {
  if (word.size() != 2 || word[0] != '/') return '\0';
  const char letter =
      word[1] >= 'a' && word[1] <= 'z' ? static_cast<char>(word[1] - 'a' + 'A') : word[1];
  return letter == 'A' || letter == 'C' || letter == 'U' ? letter : '\0';
}

}  // namespace

const std::vector<hostopts::LongOption> kHostScanOptions = {
    {kRecursive, false},
    {kFollow, false},
    {kFormat, true},
};

bool WantsHostScan(const hostopts::CommandLine& line) {
  return !line.options.empty();
}

int HostUsageError(const std::string& message, std::FILE* errors) {
  std::fprintf(errors, "pakscan: %s\n%s", message.c_str(), kUsage);
  return kScanBadUsage;
}

int RunHostScan(const hostopts::CommandLine& line, std::FILE* out, std::FILE* errors) {
  ScanSettings settings;
  settings.recursive = hostopts::FindOption(line, kRecursive);
  settings.follow = hostopts::FindOption(line, kFollow);
  std::string format;
  if (hostopts::FindOption(line, kFormat, &format)) {
    if (format == kFormatTsv) {
      settings.format = RecordFormat::kTsv;
    } else if (format == kFormatJson) {
      settings.format = RecordFormat::kJson;
    } else {
      return HostUsageError("unknown format " + format + " (tsv or json)", errors);
    }
  }
  std::vector<std::string> paths;
  for (size_t i = 0; i < line.words.size(); ++i) {
    const char letter = i < line.first_after_end ? FilterLetter(line.words[i]) : '\0';
    if (letter != '\0') {
      settings.filter = letter;
    } else {
      paths.push_back(line.words[i]);
    }
  }
  if (paths.empty()) paths.emplace_back(kCurrentDirectory);
  switch (ScanPaths(paths, settings, out, errors)) {
    case ScanOutcome::kAllRead:
      return kScanAllRead;
    case ScanOutcome::kSomeUnread:
    case ScanOutcome::kOutputFailed:
      break;
  }
  return kScanSomeUnread;
}

}  // namespace pakscan
