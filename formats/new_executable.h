// SPDX-License-Identifier: MIT
// Programs that are not DOS programs: a DOS stub whose MZ header points at the header of the
// program that Windows or OS/2 runs, a new executable (NE), portable executable (PE) or linear
// executable (LE, LX).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "formats/finding.h"

namespace formats {

using namespace std::string_view_literals;

// The MZ header as the linkers of new executables extend it.
#pragma pack(push, 1)
struct NewExeStub {
  MzHeader mz;           // 00h
  uint8_t reserved[28];  // 20h: reserved words and OEM fields
  uint32_t new_header;   // 3Ch: file offset of the new-executable header
};
#pragma pack(pop)
static_assert(sizeof(NewExeStub) == 64);

struct NewExeSignature {
  Kind kind;
  std::string_view signature;  // at the start of the new-executable header
};
inline constexpr std::array<NewExeSignature, 4> kNewExeSignatures = {{
    {Kind::kNe, "NE"sv},
    {Kind::kPe, "PE\0\0"sv},
    {Kind::kLe, "LE"sv},
    {Kind::kLx, "LX"sv},
}};

// The finding of a new executable, kNewHeader: the MZ header is at least 40h bytes long and its
// relocation table leaves 3Ch alone, so that the offset there is part of the header; it points
// behind those 40h bytes, inside the file, at one of the signatures.
std::optional<Finding> FindNewExecutable(const ProgramStart& program);

}  // namespace formats
