// SPDX-License-Identifier: MIT
// COMTOEXE NAME.COM NAME.EXE as a function over a stream, so that it can be driven in tests:
// writes NAME.EXE, an EXE file that runs the COM program NAME.COM, with the COM file's metadata.
// A file that already is an EXE file, one too large for a COM program (refused by its size,
// unread), a missing file or an existing target (a symbolic link included) are refused and
// nothing is changed.
#pragma once

#include <ostream>
#include <string_view>

#include "tools/common/exit_status.h"

namespace comtoexe {

// The names are DOS names, as a command line gives them; every row goes to `out`.
tools::ExitStatus RunComtoexe(std::string_view com_name, std::string_view exe_name,
                              std::ostream& out);

}  // namespace comtoexe
