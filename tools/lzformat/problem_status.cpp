// SPDX-License-Identifier: MIT
// A file's problem as the way the run ends.
#include "tools/lzformat/problem_status.h"

namespace lzformat {

using tools::ExitStatus;

// Sorts each problem into one of two exit statuses. The cases are listed without a default, so a
// compiler that warns about unhandled enumerators can flag a new one; a value outside the list
// reaches the final return and counts as failed.
ExitStatus ProblemStatus(Problem problem) {
  switch (problem) {
    case Problem::kNotExe:
    case Problem::kNotLzexe:
    case Problem::kTooLarge:
    case Problem::kRelocUnencodable:
      return ExitStatus::kNothingDone;
    case Problem::kHeaderTruncated:
    case Problem::kBadHeaderSizes:
    case Problem::kFileTruncated:
    case Problem::kRelocsPastFile:
    case Problem::kRelocOutsideImage:
    case Problem::kBadLayout:
    case Problem::kStreamOverrun:
    case Problem::kImageOverrun:
    case Problem::kBadDistance:
    case Problem::kRelocTableOverrun:
    case Problem::kTooManyRelocs:
      return ExitStatus::kFailed;
  }
  return ExitStatus::kFailed;
}

}  // namespace lzformat
