// SPDX-License-Identifier: MIT
// LZEXE's proof of what it wrote: the compressed file, read back from disk and decoded, set
// against the program it was made from.
#pragma once

#include <filesystem>

#include "tools/lzformat/lz_format.h"

namespace lzformat {

// The first part of the program in which the decoded file differs from the original.
enum class Difference {
  kNone,
  kUnreadable,   // the written file cannot be read back
  kDamaged,      // it does not decode, or its header disagrees with its data
  kImage,        // load image
  kRelocations,  // relocation addresses
  kEntry,        // CS:IP
  kStack,        // SS:SP
  kMemory,       // minalloc, maxalloc
  kTrailer,      // data kept behind the image
};

// Reads `written` and compares what it decodes to with `original`.
Difference ProveCompressed(const ExeFile& original, const std::filesystem::path& written);

}  // namespace lzformat
