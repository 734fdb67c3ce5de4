// SPDX-License-Identifier: MIT
#include "lister/scan_record.h"

#include "dosname/path_text.h"

namespace pakscan {

namespace {

constexpr std::string_view kLineSeparator = ", ";
constexpr std::string_view kOverlayWord = "overlay ";
constexpr std::string_view kListSeparator = ",";  // between flags in TSV and JSON

// The names of the flags set, each between two `quote`s, separated by `separator`.
void AppendFlagList(std::string& out, uint8_t flags, std::string_view separator,
                    std::string_view quote) {
  bool first = true;
  for (const formats::Flag flag : formats::kAllFlags) {
    if ((flags & flag) == 0) continue;
    if (!first) out += separator;
    first = false;
    out += quote;
    out += formats::FlagName(flag);
    out += quote;
  }
}

void AppendLine(std::string& out, std::string_view path, const formats::Identity& identity) {
  dosname::AppendPathText(out, path, dosname::PathForm::kLine);
  out += ": ";
  out += formats::KindName(identity.kind);
  if (!identity.version.empty()) {
    out += ' ';
    out += identity.version;
  }
  if (identity.flags != 0) {
    out += kLineSeparator;
    AppendFlagList(out, identity.flags, kLineSeparator, "");
  }
  if (identity.overlay != 0) {
    out += kLineSeparator;
    out += kOverlayWord;
    out += std::to_string(identity.overlay);
  }
}

void AppendTsv(std::string& out, std::string_view path, const formats::Identity& identity,
               uint64_t size) {
  dosname::AppendPathText(out, path, dosname::PathForm::kLine);
  out += '\t';
  out += formats::KindName(identity.kind);
  out += '\t';
  out += identity.version;
  out += '\t';
  out += std::to_string(size);
  out += '\t';
  AppendFlagList(out, identity.flags, kListSeparator, "");
  out += '\t';
  out += std::to_string(identity.overlay);
}

void AppendJson(std::string& out, std::string_view path, const formats::Identity& identity,
                uint64_t size) {
  out += "{\"path\":";
  dosname::AppendJsonPath(out, path);
  out += ",\"kind\":\"";
  out += formats::KindName(identity.kind);
  out += "\",\"version\":\"";
  out += identity.version;
  out += "\",\"size\":";
  out += std::to_string(size);
  out += ",\"flags\":[";
  AppendFlagList(out, identity.flags, kListSeparator, "\"");
  out += "],\"overlay\":";
  out += std::to_string(identity.overlay);
  out += '}';
}

}  // namespace

std::string_view RecordHeading(RecordFormat format) {
  return format == RecordFormat::kTsv ? "path\tkind\tversion\tsize\tflags\toverlay\n" : "";
}

void AppendRecord(std::string& out, RecordFormat format, std::string_view path,
                  const formats::Identity& identity, uint64_t size) {
  switch (format) {
    case RecordFormat::kLine:
      AppendLine(out, path, identity);
      break;
    case RecordFormat::kTsv:
      AppendTsv(out, path, identity, size);
      break;
    case RecordFormat::kJson:
      AppendJson(out, path, identity, size);
      break;
  }
  out += '\n';
}

}  // namespace pakscan
