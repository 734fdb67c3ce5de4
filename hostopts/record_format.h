// SPDX-License-Identifier: MIT
// The forms of the records that the host programs write (pakscan's scan, unlzexe --test and the
// tools' batches): a text line, or what --format= names, a tab-separated or a JSON record.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace hostopts {

enum class RecordFormat : uint8_t { kLine, kTsv, kJson };

// The format of a --format value ("tsv", "json"), if it names one.
std::optional<RecordFormat> RecordFormatNamed(std::string_view name);

}  // namespace hostopts
