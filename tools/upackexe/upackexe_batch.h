// SPDX-License-Identifier: MIT
// UPACKEXE --output-dir=DIR FILE... and --in-place FILE...: unpacks each EXEPACK program given
// by host path on its own, into DIR under its own name or in its own place (no NAME.OLD is
// kept), with the packed program's metadata; one line per file, in French:
//   "FILE: décompacté, N octets (compacté : M octets) -> OUT", or "FILE: " and the reason
// (tools/common/file_record.h, the lines of UNLZEXE --test).
// kDone when every file was unpacked; kNothingDone when one was refused (not an EXEPACK
// program, larger than any DOS program, a name taken in DIR; in place: a symbolic link, a file
// with other hard links, or one with data behind its packed image, which the unpacked program
// would lose); kFailed when one could not be read, was damaged or could not be written, or when
// `out` did not take every line. A file refused or failed is left as it was.
#pragma once

#include <ostream>
#include <span>
#include <string>

#include "tools/common/batch_target.h"
#include "tools/common/exit_status.h"

namespace upackexe {

tools::ExitStatus RunBatch(const tools::BatchTarget& target, std::span<const std::string> files,
                           std::ostream& out);

}  // namespace upackexe
