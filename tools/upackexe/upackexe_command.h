// SPDX-License-Identifier: MIT
// UPACKEXE NAME as a function over a stream, so that it can be driven in tests: unpacks the
// EXEPACK-packed program NAME.EXE (NAME a DOS name; an extension .EXE given is dropped). The
// unpacked program becomes NAME.EXE, with the packed one's metadata, and the packed one is kept
// as NAME.OLD. Data behind the packed image is reported and not copied. Nothing is changed when
// the file cannot be unpacked, is a symbolic link, has other hard links, is larger than any DOS
// program, or NAME.OLD already exists.
#pragma once

#include <ostream>
#include <string_view>

#include "tools/common/exit_status.h"

namespace upackexe {

// Every row goes to `out`.
tools::ExitStatus RunUpackexe(std::string_view name, std::ostream& out);

}  // namespace upackexe
