// SPDX-License-Identifier: MIT
// The relocation tables that LZEXE keeps in its decompressor segment.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "formats/mz_header.h"

namespace formats {

inline constexpr uint16_t kRelocSkip = 0x0000;          // 0.91 word gap: advance kRelocSkipBytes
inline constexpr uint16_t kRelocEnd = 0x0001;           // 0.91 word gap: end of the table
inline constexpr uint32_t kRelocSkipBytes = 0xFFF0;     // 0.91: advance of one skip entry
inline constexpr uint32_t kRelocGroups090 = 16;         // 0.90: one group per 64 KiB
inline constexpr uint16_t kRelocGroupSegment = 0x1000;  // 0.90: segment step between groups

// 0.91 table for sorted, distinct, non-zero image addresses: each address as the gap from the
// previous one (from 0 for the first). Throws FormatError(kRelocUnencodable) otherwise.
std::vector<uint8_t> EncodeRelocs091(std::span<const uint32_t> sorted_addresses);

// Decodes a 0.91 table that starts at table[0]; relocations come out as segment:offset with an
// offset below 16. Throws FormatError when the table runs past `table` (kRelocTableOverrun),
// reaches past 1 MiB (kRelocOutsideImage) or holds more than FFFFh entries (kTooManyRelocs).
std::vector<MzRelocation> DecodeRelocs091(std::span<const uint8_t> table);

// Decodes a 0.90 table: sixteen groups of a count word and that many offset words, group g
// for segment g * 1000h. Throws FormatError like DecodeRelocs091.
std::vector<MzRelocation> DecodeRelocs090(std::span<const uint8_t> table);

}  // namespace formats
