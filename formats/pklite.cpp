// SPDX-License-Identifier: MIT
#include "formats/pklite.h"

#include <cstring>

namespace formats {

namespace {

constexpr unsigned kMajorShift = 8;
constexpr unsigned kMajorBits = 0xF;
constexpr unsigned kMinorBits = 0xFF;
constexpr unsigned kMinorLimit = 100;  // two decimal digits
constexpr unsigned kDecimal = 10;

bool HasPkliteEntry(const MzHeader& h) {
  return h.relocations <= kPkliteMaxRelocations && h.ip == kPkliteEntryIp && h.cs == kPkliteEntryCs;
}

}  // namespace

std::string PkliteVersion(uint16_t word) {
  const unsigned major = (word >> kMajorShift) & kMajorBits;
  const unsigned minor = word & kMinorBits;
  // A low byte of 100 or more leaves the version empty, but FindPklite still reports its finding.
  if (minor >= kMinorLimit) return {};
  // The minor number keeps its leading zero: 105h gives "1.05".
  return std::to_string(major) + '.' + static_cast<char>('0' + minor / kDecimal) +
         static_cast<char>('0' + minor % kDecimal);
}

std::optional<Finding> FindPklite(const ProgramStart& program) {
  if (program.start.size() < kPackerFieldsAt + sizeof(PkliteFields)) return std::nullopt;
  PkliteFields fields{};
  std::memcpy(&fields, program.start.data() + kPackerFieldsAt, sizeof fields);
  const std::string_view copyright(fields.copyright, sizeof fields.copyright);
  if (copyright != kPkliteCopyright && copyright != kPkliteCopyrightMixed) return std::nullopt;
  Finding finding{Kind::kPklite,
                  HasPkliteEntry(program.header) ? Evidence::kLayout : Evidence::kTag,
                  PkliteVersion(fields.version & kPkliteVersionBits)};
  if (fields.version & kPkliteExtra) finding.flags |= kFlagExtra;
  return finding;
}

}  // namespace formats
