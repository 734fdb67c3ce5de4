// SPDX-License-Identifier: MIT
// The listing's header test: whether LZEXE 0.90 or 0.91 compressed a file, from the first 32
// bytes of it, the MZ header (formats/mz_header.h) with the tag at 1Ch. The listing on the
// emulated PC decides by it; the host scan tells every kind apart (formats/identify.h).
#pragma once

#include <cstdint>
#include <span>

#include "formats/mz_header.h"

namespace pakscan {

// Bytes read from the start of each file.
inline constexpr size_t kHeaderTestBytes = sizeof(formats::MzHeader);

enum class Packing : uint8_t {
  kVersion091,  // "LZ" and version 91
  kVersion090,  // "LZ" and version 9
  kOtherLz,     // "LZ" with any other version value
  kNotPacked,   // no "LZ" signature
  kNoResult,    // shorter than 32 bytes
};

// Classifies the start of a file; fewer than kHeaderTestBytes bytes give kNoResult.
Packing TestHeader(std::span<const uint8_t> start);

// The two version characters as a number: leading blanks, an optional sign, then decimal
// digits or "$" and hexadecimal digits, and nothing after them; anything else gives 0.
int VersionValue(char first, char second);

}  // namespace pakscan
