// SPDX-License-Identifier: MIT
// Programs compressed by TINYPROG: its marks behind the MZ header's fixed fields.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "formats/finding.h"

namespace formats {

// TINYPROG's fields, at kPackerFieldsAt (1Ch).
#pragma pack(push, 1)
struct TinyprogFields {
  char tag[2];         // 1Ch: "tz"
  uint8_t version;     // 1Eh: C0h ORed with the major version (C1h for 1990, C3h for 3.x)
  uint8_t other[9];    // 1Fh: not tested
  char second_tag[2];  // 28h: "TZ"
};
#pragma pack(pop)
static_assert(sizeof(TinyprogFields) == 14);

inline constexpr std::string_view kTinyprogTag = "tz";
inline constexpr std::string_view kTinyprogSecondTag = "TZ";
inline constexpr uint8_t kTinyprogVersionMark = 0xC0;
inline constexpr uint8_t kTinyprogMarkBits = 0xF0;
inline constexpr uint8_t kTinyprogMajorBits = 0x0F;

// TINYPROG's finding: both tags and the version byte's mark, kTag, the major version as the
// version ("3"; empty for 0).
std::optional<Finding> FindTinyprog(const ProgramStart& program);

}  // namespace formats
