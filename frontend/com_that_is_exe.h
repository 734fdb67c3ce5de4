// SPDX-License-Identifier: MIT
// A COM file that is really an EXE file: the converter refuses it, and PACKDESK offers to rename
// it to .EXE and compress it.
#pragma once

namespace packdesk {

// Looks for the converter's refusal on rows 1 to 20 and returns when there is none. Otherwise asks
// whether to rename base name + ".COM" to base name + ".EXE": yes renames it and starts the
// compression workflow on it, Esc or no ends the program; neither comes back.
void ComExeCheck();

}  // namespace packdesk
