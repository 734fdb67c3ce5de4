// SPDX-License-Identifier: MIT
#include "hostopts/record_format.h"

namespace hostopts {

namespace {

// Maps the exact lower-case spellings of two format names to RecordFormat; anything else, "line"
// and "TSV" included, gives nullopt.
constexpr std::string_view kTsvName = "tsv";
constexpr std::string_view kJsonName = "json";

}  // namespace

std::optional<RecordFormat> RecordFormatNamed(std::string_view name) {
  if (name == kTsvName) return RecordFormat::kTsv;
  if (name == kJsonName) return RecordFormat::kJson;
  return std::nullopt;
}

}  // namespace hostopts
