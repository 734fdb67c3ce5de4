// SPDX-License-Identifier: MIT
#include "lister/scan_record.h"

#include <array>

#include "dosname/path_text.h"

namespace pakscan {

namespace {

constexpr std::string_view kLineSeparator = ", ";
constexpr std::string_view kOverlayWord = "overlay ";
constexpr std::string_view kListSeparator = ",";  // between flags in TSV and JSON

// The names of the flags set, each between two `quote`s, separated by `separator`.
void AppendFlagList(std::string& out, uint8_t flags, std::string_view separator,
                    std::string_view quote) {
  // The order is that of kAllFlags, so equal flag sets always give the same text.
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

// Adds nothing for an empty list; "in.zip" and "a.exe" become in.zip\>a.exe.
void AppendMembers(std::string& out, const std::vector<std::string>& members) {
  for (size_t i = 0; i < members.size(); ++i) {
    if (i != 0) out += kMemberSeparator;
    dosname::AppendPathText(out, members[i], dosname::PathForm::kLine);
  }
}

// Adds no line end, which AppendRecord does for all formats. Path "a.exe" with version "0.91", no
// flags and an overlay of 512 gives "a.exe: KIND 0.91, overlay 512".
void AppendLine(std::string& out, std::string_view path, const formats::Identity& identity,
                const std::vector<std::string>& members) {
  AppendMemberPath(out, path, members);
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

// Matched by index with the array from HashValues, so both must change together.
constexpr std::array<std::string_view, 3> kHashFields = {"sha1", "image_sha1", "crc32"};

// The views point into `hashes`, which must outlive them.
std::array<std::string_view, 3> HashValues(const FileHashes& hashes) {
  return {hashes.sha1, hashes.image_sha1, hashes.crc32};
}

// Text leaves out a hash that is empty, while TSV and JSON keep its field.
void AppendLineHashes(std::string& out, const FileHashes& hashes) {
  const std::array<std::string_view, 3> values = HashValues(hashes);
  for (size_t i = 0; i < values.size(); ++i) {
    if (values[i].empty()) continue;
    out += kLineSeparator;
    out += kHashFields[i];
    out += ' ';
    out += values[i];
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
  const FileHashes* hashes = nullptr;                 // with RecordStyle::hashes
  const std::vector<std::string>* members = nullptr;  // with RecordStyle::members
};

// The result holds views and pointers into the arguments and is valid only as long as they are. It
// starts with hashes and without members; AppendRecord then fits both to the style.
Fields FileFields(std::string_view path, const formats::Identity& identity, uint64_t size,
                  const FileHashes& hashes) {
  return {.path = path,
          .kind = formats::KindName(identity.kind),
          .version = identity.version,
          .size = size,
          .flags = identity.flags,
          .overlay = identity.overlay,
          .reason = {},
          .hashes = &hashes,
          .members = nullptr};
}

// Writes a field even when it is empty or 0, so that the columns stay under those of
// RecordHeading: seven fixed ones, then the member, then the hashes. Kind, version and reason go
// out unescaped and must hold no tab or line end.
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
  if (fields.members != nullptr) {
    out += '\t';
    AppendMembers(out, *fields.members);
  }
  if (fields.hashes == nullptr) return;
  for (const std::string_view value : HashValues(*fields.hashes)) {
    out += '\t';
    out += value;
  }
}

void AppendJson(std::string& out, const Fields& fields) {
  out += "{\"path\":";
  // AppendJsonPath writes the whole JSON value, its quotes included, so none are added here,
  // unlike for the kind.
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
  if (fields.members != nullptr) {
    // A record that is not of an archive member gets an empty array, so the field is there in each
    // record of the scan.
    out += ",\"member\":[";
    for (size_t i = 0; i < fields.members->size(); ++i) {
      if (i != 0) out += ',';
      dosname::AppendJsonPath(out, (*fields.members)[i]);
    }
    out += ']';
  }
  if (fields.hashes != nullptr) {
    const std::array<std::string_view, 3> values = HashValues(*fields.hashes);
    for (size_t i = 0; i < values.size(); ++i) {
      out += ",\"";
      out += kHashFields[i];
      out += "\":\"";
      out += values[i];
      out += '"';
    }
  }
  out += '}';
}

}  // namespace

// The order of the names must match the order in which AppendTsv writes the fields. The heading
// ends with style.end like a record, so a reader splitting at NUL gets it as a piece of its own.
std::string RecordHeading(const RecordStyle& style) {
  if (style.format != RecordFormat::kTsv) return {};
  std::string heading = "path\tkind\tversion\tsize\tflags\toverlay\treason";
  if (style.members) heading += "\tmember";
  if (style.hashes) {
    for (const std::string_view field : kHashFields) {
      heading += '\t';
      heading += field;
    }
  }
  heading += style.end;
  return heading;
}

// Appends to `out` without clearing it, so a caller that reuses the string must empty it first.
void AppendRecord(std::string& out, const RecordStyle& style, std::string_view path,
                  const formats::Identity& identity, uint64_t size, const FileHashes& hashes,
                  const std::vector<std::string>& members) {
  Fields fields = FileFields(path, identity, size, hashes);
  // A null pointer is what tells the writers below to leave the fields out altogether, rather than
  // write them empty.
  if (!style.hashes) fields.hashes = nullptr;
  if (style.members) fields.members = &members;
  switch (style.format) {
    case RecordFormat::kLine:
      // The text line shows the members whenever there are some, whatever style.members says.
      AppendLine(out, path, identity, members);
      if (fields.hashes != nullptr) AppendLineHashes(out, hashes);
      break;
    case RecordFormat::kTsv:
      AppendTsv(out, fields);
      break;
    case RecordFormat::kJson:
      AppendJson(out, fields);
      break;
  }
  out += style.end;
}

// Fills the fields that an unread file cannot have with empty values and 0, so that the row has
// the same shape as those of AppendRecord.
void AppendErrorRecord(std::string& out, const RecordStyle& style, std::string_view path,
                       std::string_view reason, const std::vector<std::string>& members) {
  // With hashes asked for, these give three empty columns in TSV or three empty strings in JSON.
  static const FileHashes kNoHashes;
  const Fields fields{.path = path,
                      .kind = kErrorKind,
                      .version = {},
                      .size = 0,
                      .flags = 0,
                      .overlay = 0,
                      .reason = reason,
                      .hashes = style.hashes ? &kNoHashes : nullptr,
                      .members = style.members ? &members : nullptr};
  if (style.format == RecordFormat::kTsv) AppendTsv(out, fields);
  if (style.format == RecordFormat::kJson) AppendJson(out, fields);
  // For kLine nothing is appended, not even the end, as a lone end would show up as an empty line.
  if (style.format != RecordFormat::kLine) out += style.end;
}

void AppendMemberPath(std::string& out, std::string_view path,
                      const std::vector<std::string>& members) {
  dosname::AppendPathText(out, path, dosname::PathForm::kLine);
  // Without this, the path of a plain file would end in a separator.
  if (members.empty()) return;
  out += kMemberSeparator;
  AppendMembers(out, members);
}

}  // namespace pakscan
