// SPDX-License-Identifier: MIT
// How LZEXE and UNLZEXE end on a problem found in a file.
#pragma once

#include "tools/common/exit_status.h"
#include "tools/lzformat/lz_format.h"

namespace lzformat {

// kNothingDone for a file of the wrong kind or one beyond what the compressed layout can hold
// (refused), kFailed for a file that contradicts itself (damaged).
tools::ExitStatus ProblemStatus(Problem problem);

}  // namespace lzformat
