// SPDX-License-Identifier: MIT
// The decompressor's temporary file: its name is claimed before the decompressor runs, so that
// no other file is ever taken for its result, and the file is removed when the run ends without
// having swapped it in.
#pragma once

#include <string>

#include "pc/dos/status.h"

namespace packdesk {

// Where the decompressor writes the decompressed program: a file of this name in the program's
// own directory, so that it takes the program's place by a rename within one directory.
extern const std::string kTemporaryName;
// The temporary file's name with the program's directory part.
std::string TemporaryPath();

// Makes an empty file under the temporary name, only when no entry of that name (in any letter
// case) exists. Success means the run holds the name.
pc::dos::Status ClaimTemporaryFile();
// The decompressor has run: the file under the held name is its result.
void TakeTemporaryFileAsResult();
// The file under the held name is to stay: it has become the program, or it holds the
// decompressed program while the program's own name could not be given back.
void KeepTemporaryFile();
// Removes the file under the held name, when the name is held and still holds the file this run
// made or took as the result.
void ReleaseTemporaryFile();

}  // namespace packdesk
