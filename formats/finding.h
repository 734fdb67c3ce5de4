// SPDX-License-Identifier: MIT
// What the test of one format found in a program, and how strong its evidence is; the
// identification (formats/identify.h) weighs the findings of all formats against each other.
#pragma once

#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

#include "formats/file_bytes.h"
#include "formats/identity.h"
#include "formats/mz_header.h"

namespace formats {

// Weakest first.
enum class Evidence : uint8_t {
  kTag,        // marks in the header that anything could have written there (a packer's tag)
  kNewHeader,  // the MZ header points at a new-executable header
  kLayout,     // fields and code that the format's own loader needs where it needs them
};

struct Finding {
  Kind kind = Kind::kPlain;
  Evidence evidence = Evidence::kTag;
  std::string version;
  uint8_t flags = 0;  // Flag bits
};

// What a format's test looks at: the file, its first bytes (up to kStartBytes) and the MZ header
// at their start.
struct ProgramStart {
  FileBytes& file;
  std::span<const uint8_t> start;
  MzHeader header;
};

// Whether `bytes` holds `mark` at `at`.
inline bool HasMarkAt(std::span<const uint8_t> bytes, size_t at, std::string_view mark) {
  return at <= bytes.size() && mark.size() <= bytes.size() - at &&
         std::memcmp(bytes.data() + at, mark.data(), mark.size()) == 0;
}

}  // namespace formats
