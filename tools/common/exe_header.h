// SPDX-License-Identifier: MIT
// The DOS EXE ("MZ") file header, as the loader reads it from the start of the file, with the
// tools' own limits.
#pragma once

#include <cstdint>

#include "formats/mz_header.h"

namespace tools {

// The header's layout is the format library's; the tools name it as they always have.
using ExeHeader = formats::MzHeader;
using ExeRelocation = formats::MzRelocation;

// Whether the header starts with one of the two signatures DOS loads as an EXE program.
inline bool HasExeSignature(const ExeHeader& h) {
  return formats::HasMzSignature(h.signature);
}

using formats::kPageSize;
using formats::kParagraph;

// The most pages an MZ header can declare (its page count is a word): just under 32 MiB.
inline constexpr uint64_t kMaxDeclaredPages = 0xFFFF;
// The largest file the tools take for a DOS program: the most an MZ header can declare, and as
// much again for data behind the load image (overlays), 67,107,840 bytes. No DOS program is
// larger; a larger file is refused by its size before it is read.
inline constexpr uint64_t kMaxProgramFileBytes = 2 * kMaxDeclaredPages * kPageSize;

}  // namespace tools
