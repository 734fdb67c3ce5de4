// SPDX-License-Identifier: MIT
#include "lister/scan_summary.h"

#include "lister/scan_record.h"

namespace pakscan {

std::string ScanSummary::Line() const {
  uint64_t total = 0;
  std::string kinds;
  for (size_t i = 0; i < counts_.size(); ++i) {
    if (counts_[i] == 0) continue;
    total += counts_[i];
    // The first kind brings the colon, so a scan without records gives just "pakscan: 0 records".
    kinds += kinds.empty() ? ": " : ", ";
    kinds += std::to_string(counts_[i]);
    kinds += ' ';
    // The error slot lies one past the last Kind, so its index must not be cast to one.
    kinds += i == kErrorIndex ? kErrorKind : formats::KindName(static_cast<formats::Kind>(i));
  }
  return "pakscan: " + std::to_string(total) + " records" + kinds + "\n";
}

}  // namespace pakscan
