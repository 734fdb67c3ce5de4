// SPDX-License-Identifier: MIT
#include "formats/wwpack.h"

namespace formats {

// Recognises WWPACK programs by their tag alone, without looking at the entry point.
std::optional<Finding> FindWwpack(const ProgramStart& program) {
  if (!HasMarkAt(program.start, kPackerFieldsAt, kWwpackTag)) return std::nullopt;
  return Finding{Kind::kWwpack, Evidence::kTag, {}};
}

}  // namespace formats
