// SPDX-License-Identifier: MIT
// The relocation tables that LZEXE keeps in its decompressor segment.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "tools/common/exe_header.h"

namespace lzformat {

// 0.91 table for sorted, distinct, non-zero image addresses: each address as the gap from the
// previous one (from 0 for the first). Throws FormatError(kRelocUnencodable) otherwise.
std::vector<uint8_t> EncodeRelocs091(std::span<const uint32_t> sorted_addresses);

// Decodes a 0.91 table that starts at table[0]; relocations come out as segment:offset with an
// offset below 16. Throws FormatError when the table runs past `table` (kRelocTableOverrun),
// reaches past 1 MiB (kRelocOutsideImage) or holds more than FFFFh entries (kTooManyRelocs).
std::vector<tools::ExeRelocation> DecodeRelocs091(std::span<const uint8_t> table);

// Decodes a 0.90 table: sixteen groups of a count word and that many offset words, group g
// for segment g * 1000h. Throws FormatError like DecodeRelocs091.
std::vector<tools::ExeRelocation> DecodeRelocs090(std::span<const uint8_t> table);

}  // namespace lzformat
