// SPDX-License-Identifier: MIT
// How a PACKDESK run ends.
#pragma once

#include <cstdint>

namespace packdesk {

// How a run ends, as the exit status a calling script sees. The numbers 5, 6 and 8 are left to
// the DOS error codes with which a failed write of the final screen ends the program, 10 and 70
// to the emulated PC's own endings (pc/exit_status.h).
enum class ExitStatus : uint8_t {
  kFinished = 0,      // a summary of what was done, or the user chose to stop
  kNotReachable = 1,  // the access check could not reach the file, or refused it: a directory, a
                      // symbolic link, a file with other hard links, a name that several case
                      // variants answer to
  kRefused = 2,       // an outside program refused the file, or the file to work on was not found
  kUnsuccessful = 3,  // the compressor said that compression did not pay
  kNotRun = 4,        // an outside program was not run: the command interpreter did not find it
                      // or could not start it, could not be started itself, the command was too
                      // long, or a name the run would make or rename onto (the converted EXE
                      // file, the temporary file, the .OLZ, .OLD or .OPK) is taken
  kNoResult = 7,      // an outside program ran but left no result: the compressor ended without
                      // its sizes or with an error, the decompressor wrote no program
  kFileFailed = 9,    // a file step of PACKDESK's own could not be done: a rename failed, or the
                      // temporary file could not be created
};

}  // namespace packdesk
