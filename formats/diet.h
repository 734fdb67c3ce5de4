// SPDX-License-Identifier: MIT
// Programs compressed by DIET: the marks in the MZ header, the decompressor's code sequence and
// the header of the compressed data ("dlz"), each at an offset that tells the version's era.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "formats/finding.h"

namespace formats {

using namespace std::string_view_literals;

// 9D 89 in the checksum field (12h), from 1.02b on.
inline constexpr uint16_t kDietChecksumMark = 0x899D;
// The tag at 1Ch, in 1.44 and 1.45f.
inline constexpr std::string_view kDietTag = "diet"sv;
// The entry IP of the programs of 1.00 to 1.00d.
inline constexpr uint16_t kDietEntryIp100 = 0x0003;
// The decompressor's code sequence (mov ds,bx; mov es,ax; xor si,si; xor di,di; mov cx,8;
// rep movsw; dec bx; dec ax; dec dx).
inline constexpr std::string_view kDietCode =
    "\x8E\xDB\x8E\xC0\x33\xF6\x33\xFF\xB9\x08\x00\xF3\xA5\x4B\x48\x4A"sv;
// The start of the compressed data's header.
inline constexpr std::string_view kDietDataTag = "dlz"sv;

// Where an era of versions puts the code sequence and the data's header (0: none at a fixed
// offset).
struct DietEra {
  std::string_view version;
  uint16_t code_at;
  uint16_t data_tag_at;
};
inline constexpr std::array<DietEra, 4> kDietEras = {{
    {"1.00", 55, 0},
    {"1.02b-1.20", 52, 87},
    {"1.44", 72, 107},
    {"1.45f", 77, 108},
}};

// DIET's finding: kLayout with the era's version where the code sequence lies at an era's offset
// (for 1.00 with its entry IP); kTag with the era's version where the checksum mark and the data's
// header at an era's offset say so; kTag without a version for the tag at 1Ch alone.
std::optional<Finding> FindDiet(const ProgramStart& program);

}  // namespace formats
