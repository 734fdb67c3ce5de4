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

// The fields of one record, whichever its kind.
struct Fields {
  std::string_view path;
  std::string_view kind;
  std::string_view version;
  uint64_t size = 0;
  uint8_t flags = 0;
  uint64_t overlay = 0;
  std::string_view reason;
};

Fields FileFields(std::string_view path, const formats::Identity& identity, uint64_t size) {
  return {.path = path,
          .kind = formats::KindName(identity.kind),
          .version = identity.version,
          .size = size,
          .flags = identity.flags,
          .overlay = identity.overlay,
          .reason = {}};
}

void AppendTsv(std::string& out, const Fields& fields) {
  dosname::AppendPathText(out, fields.path, dosname::PathForm::kLine);
  out += '\t';
  out += fields.kind;
  out += '\t';
  out += fields.version;
  out += '\t';
  out += std::to_string(fields.size);
  out += '\t';
  AppendFlagList(out, fields.flags, kListSeparator, "");
  out += '\t';
  out += std::to_string(fields.overlay);
  out += '\t';
  out += fields.reason;
}

void AppendJson(std::string& out, const Fields& fields) {
  out += "{\"path\":";
  dosname::AppendJsonPath(out, fields.path);
  out += ",\"kind\":\"";
  out += fields.kind;
  out += "\",\"version\":\"";
  out += fields.version;
  out += "\",\"size\":";
  out += std::to_string(fields.size);
  out += ",\"flags\":[";
  AppendFlagList(out, fields.flags, kListSeparator, "\"");
  out += "],\"overlay\":";
  out += std::to_string(fields.overlay);
  out += ",\"reason\":";
  dosname::AppendJsonPath(out, fields.reason);
  out += '}';
}

}  // namespace

std::string RecordHeading(const RecordStyle& style) {
  if (style.format != RecordFormat::kTsv) return {};
  std::string heading = "path\tkind\tversion\tsize\tflags\toverlay\treason";
  heading += style.end;
  return heading;
}

void AppendRecord(std::string& out, const RecordStyle& style, std::string_view path,
                  const formats::Identity& identity, uint64_t size) {
  switch (style.format) {
    case RecordFormat::kLine:
      AppendLine(out, path, identity);
      break;
    case RecordFormat::kTsv:
      AppendTsv(out, FileFields(path, identity, size));
      break;
    case RecordFormat::kJson:
      AppendJson(out, FileFields(path, identity, size));
      break;
  }
  out += style.end;
}

void AppendErrorRecord(std::string& out, const RecordStyle& style, std::string_view path,
                       std::string_view reason) {
  const Fields fields{.path = path,
                      .kind = kErrorKind,
                      .version = {},
                      .size = 0,
                      .flags = 0,
                      .overlay = 0,
                      .reason = reason};
  if (style.format == RecordFormat::kTsv) AppendTsv(out, fields);
  if (style.format == RecordFormat::kJson) AppendJson(out, fields);
  if (style.format != RecordFormat::kLine) out += style.end;
}

}  // namespace pakscan
