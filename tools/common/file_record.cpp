// SPDX-License-Identifier: MIT
#include "tools/common/file_record.h"

#include "dosname/path_text.h"

namespace tools {
namespace {

// Appends one file's record to the caller's string in one of three layouts. AppendFileRecord picks
// the layout and adds the newline that ends the record, so the helpers write none. Paths and
// reasons pass through the dosname functions, while status and version are copied as they stand,
// so they must hold no tab, quote or backslash.
constexpr std::string_view kJsonNull = "null";

void AppendLine(std::string& out, const FileRecord& record) {
  dosname::AppendPathText(out, record.path, dosname::PathForm::kLine);
  out += ": ";
  // A reason hides the summary; the two are never shown together.
  dosname::AppendPathText(out, record.reason.empty() ? record.summary : record.reason,
                          dosname::PathForm::kNotice);
  if (record.output) {
    out += " -> ";
    dosname::AppendPathText(out, *record.output, dosname::PathForm::kLine);
  }
}

void AppendTsv(std::string& out, RecordFields fields, const FileRecord& record) {
  dosname::AppendPathText(out, record.path, dosname::PathForm::kLine);
  out += '\t';
  out += record.status;
  out += '\t';
  dosname::AppendPathText(out, record.reason, dosname::PathForm::kLine);
  out += '\t';
  out += record.version;
  out += '\t';
  // An unknown size still leaves its column in place: version `0.91` without a size is followed in
  // a batch by two tabs, then the output.
  if (record.image_size) out += std::to_string(*record.image_size);
  if (fields == RecordFields::kBatch) {
    out += '\t';
    if (record.output) dosname::AppendPathText(out, *record.output, dosname::PathForm::kLine);
  }
}

void AppendJson(std::string& out, RecordFields fields, const FileRecord& record) {
  out += "{\"path\":";
  dosname::AppendJsonPath(out, record.path);
  out += ",\"status\":\"";
  out += record.status;
  out += "\",\"reason\":";
  // The reason's notice form is valid UTF-8, so that it is always a JSON string.
  std::string reason;
  // The reason is built in a string of its own because AppendJsonPath has to encode the finished
  // text as one value.
  dosname::AppendPathText(reason, record.reason, dosname::PathForm::kNotice);
  dosname::AppendJsonPath(out, reason);
  out += ",\"version\":\"";
  out += record.version;
  out += "\",\"image_size\":";
  out += record.image_size ? std::to_string(*record.image_size) : std::string(kJsonNull);
  if (fields == RecordFields::kBatch) {
    out += ",\"output\":";
    if (record.output) {
      dosname::AppendJsonPath(out, *record.output);
    } else {
      out += kJsonNull;
    }
  }
  out += '}';
}

}  // namespace

void AppendFileRecord(std::string& out, RecordFormat format, RecordFields fields,
                      const FileRecord& record) {
  switch (format) {
    case RecordFormat::kLine:
      AppendLine(out, record);
      break;
    case RecordFormat::kTsv:
      AppendTsv(out, fields, record);
      break;
    case RecordFormat::kJson:
      AppendJson(out, fields, record);
      break;
  }
  out += '\n';
}

}  // namespace tools
