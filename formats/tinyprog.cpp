// SPDX-License-Identifier: MIT
#include "formats/tinyprog.h"

#include <cstring>
#include <string>

namespace formats {

// Recognises TINYPROG programs by three marks that must all match: two tags and the high half of
// the version byte, whose low half gives the major version. The program start must reach 2Ah, or
// the copy would read past it.
std::optional<Finding> FindTinyprog(const ProgramStart& program) {
  if (program.start.size() < kPackerFieldsAt + sizeof(TinyprogFields)) return std::nullopt;
  TinyprogFields fields{};
  std::memcpy(&fields, program.start.data() + kPackerFieldsAt, sizeof fields);
  if (std::string_view(fields.tag, sizeof fields.tag) != kTinyprogTag ||
      std::string_view(fields.second_tag, sizeof fields.second_tag) != kTinyprogSecondTag ||
      (fields.version & kTinyprogMarkBits) != kTinyprogVersionMark) {
    return std::nullopt;
  }
  const unsigned major = fields.version & kTinyprogMajorBits;
  return Finding{Kind::kTinyprog, Evidence::kTag, major == 0 ? "" : std::to_string(major)};
}

}  // namespace formats
