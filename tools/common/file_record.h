// SPDX-License-Identifier: MIT
// The record of one file that a tool's host-path mode writes (UNLZEXE --test, --output-dir and
// --in-place; UPACKEXE --output-dir and --in-place), one line (LF) per file:
//   kLine  "PATH: TEXT", and " -> OUTPUT" when a file was written, for people; TEXT is the
//          reason, or the summary when there is none;
//   kTsv   PATH, STATUS, REASON, VERSION, IMAGE_SIZE, and OUTPUT for a batch, separated by tabs,
//          no heading row (find -exec ... + runs a tool more than once into one stream);
//   kJson  JSON Lines: {"path":PATH,"status":"STATUS","reason":REASON,"version":"VERSION",
//          "image_size":SIZE} and ,"output":OUTPUT for a batch.
// PATH and OUTPUT are written as the host scan writes its paths (dosname/path_text.h): kLine
// form in lines and TSV, AppendJsonPath in JSON (a string, or {"bytes":"BASE64"}). REASON is
// text for people: kNotice form in lines, kLine form in TSV, a JSON string of its kNotice form
// in JSON. A size or output that is not known is an empty field in TSV and null in JSON.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "hostopts/record_format.h"

namespace tools {

using hostopts::RecordFormat;
using hostopts::RecordFormatNamed;

// Which fields a record has: those of a check, or those of a batch, which adds OUTPUT.
enum class RecordFields : uint8_t { kCheck, kBatch };

struct FileRecord {
  std::string_view path = {};               // the file as it was given
  std::string_view status = {};             // a word without blanks ("ok", "not-lzexe", ...)
  std::string reason = {};                  // empty when the file is sound or done
  std::string summary = {};                 // the line's text when there is no reason
  std::string version = {};                 // "0.91", or empty
  std::optional<uint64_t> image_size = {};  // bytes of the program's load image, when known
  std::optional<std::string> output = {};   // the file written, when one was
};

void AppendFileRecord(std::string& out, RecordFormat format, RecordFields fields,
                      const FileRecord& record);

}  // namespace tools
