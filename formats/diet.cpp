// SPDX-License-Identifier: MIT
#include "formats/diet.h"

namespace formats {

namespace {

// Looks for the decompressor's code at each era's offset first and turns to the header and data
// marks only when that fails, so a finding by layout wins over one by tag.
constexpr size_t kEra100 = 0;  // the era whose programs start at kDietEntryIp100

std::optional<Finding> FindByCode(const ProgramStart& program) {
  for (size_t era = 0; era < kDietEras.size(); ++era) {
    // The code at the first era's offset does not count without the entry IP; the later eras need
    // the code alone.
    if (era == kEra100 && program.header.ip != kDietEntryIp100) continue;
    if (HasMarkAt(program.start, kDietEras[era].code_at, kDietCode)) {
      return Finding{Kind::kDiet, Evidence::kLayout, std::string(kDietEras[era].version)};
    }
  }
  return std::nullopt;
}

std::optional<Finding> FindByMarks(const ProgramStart& program) {
  if (program.header.checksum == kDietChecksumMark) {
    for (const DietEra& era : kDietEras) {
      // An offset of 0 stands for no fixed place, so that era is passed over rather than tested at
      // the start of the program.
      if (era.data_tag_at != 0 && HasMarkAt(program.start, era.data_tag_at, kDietDataTag)) {
        return Finding{Kind::kDiet, Evidence::kTag, std::string(era.version)};
      }
    }
  }
  if (HasMarkAt(program.start, kPackerFieldsAt, kDietTag)) {
    return Finding{Kind::kDiet, Evidence::kTag, {}};
  }
  return std::nullopt;
}

}  // namespace

std::optional<Finding> FindDiet(const ProgramStart& program) {
  if (std::optional<Finding> finding = FindByCode(program)) return finding;
  return FindByMarks(program);
}

}  // namespace formats
