#include "lister/scan_record.h"

#include "dosname/path_text.h"

namespace pakscan {

std::string_view RecordHeading(RecordFormat format) {
  return format == RecordFormat::kTsv ? "path\tkind\tversion\tsize\n" : "";
}

void AppendRecord(std::string& out, RecordFormat format, std::string_view path,
                  const FileVerdict& verdict, uint64_t size) {
  const std::string_view kind = KindName(verdict.kind);
  switch (format) {
    case RecordFormat::kLine:
      dosname::AppendPathText(out, path, dosname::PathForm::kLine);
      out += ": ";
      out += kind;
      if (!verdict.version.empty()) {
        out += ' ';
        out += verdict.version;
      }
      break;
    case RecordFormat::kTsv:
      dosname::AppendPathText(out, path, dosname::PathForm::kLine);
      out += '\t';
      out += kind;
      out += '\t';
      out += verdict.version;
      out += '\t';
      out += std::to_string(size);
      break;
    case RecordFormat::kJson:
      out += "{\"path\":";
      dosname::AppendJsonPath(out, path);
      out += ",\"kind\":\"";
      out += kind;
      out += "\",\"version\":\"";
      out += verdict.version;
      out += "\",\"size\":";
      out += std::to_string(size);
      out += '}';
      break;
  }
  out += '\n';
}

}  // namespace pakscan
