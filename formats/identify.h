// SPDX-License-Identifier: MIT
// Which kind of program a file is, from its bytes: every format's test (formats/<format>.h) runs
// on the MZ header and the first bytes, and the finding with the strongest evidence wins
// (formats/finding.h: a format's layout over a new-executable header over a tag); between two of
// the same strength, the one found first in this order: LZEXE, EXEPACK, PKLITE, DIET, a new
// executable, TINYPROG, WWPACK.
//
// It reads the first kStartBytes, and further only where a test needs bytes beyond them: LZEXE's
// decompressor segment or EXEPACK's variables block (both at CS:0), or the new-executable header.
#pragma once

#include "formats/file_bytes.h"
#include "formats/identity.h"

namespace formats {

// The file's identity. Overlay: the bytes behind the size the MZ header declares (0 for a
// new executable, whose program lies behind its stub's declared size). Flag kFlagTruncated: the
// file is shorter than that size.
Identity Identify(FileBytes& file);

}  // namespace formats
