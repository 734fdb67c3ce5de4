// SPDX-License-Identifier: MIT
// The counts of a host scan's records by kind, for --summary: one line on standard error at the
// end, "pakscan: N records: 2 lzexe, 1 plain, 1 error", the kinds in the order of
// formats::Kind, then the errors; kinds without a record left out.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "formats/identity.h"

namespace pakscan {

class ScanSummary {
 public:
  void Count(formats::Kind kind) { ++counts_[static_cast<size_t>(kind)]; }
  void CountError() { ++counts_[kErrorIndex]; }
  // The line, ended by a line feed.
  std::string Line() const;

 private:
  static constexpr size_t kErrorIndex = static_cast<size_t>(formats::Kind::kNotMz) + 1;
  std::array<uint64_t, kErrorIndex + 1> counts_{};
};

}  // namespace pakscan
