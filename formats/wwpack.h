// SPDX-License-Identifier: MIT
// Programs compressed by WWPACK: its tag behind the MZ header's fixed fields.
#pragma once

#include <optional>
#include <string_view>

#include "formats/finding.h"

namespace formats {

// The tag at kPackerFieldsAt (1Ch).
inline constexpr std::string_view kWwpackTag = "WWP";

// WWPACK's finding: the tag, kTag, no version.
std::optional<Finding> FindWwpack(const ProgramStart& program);

}  // namespace formats
