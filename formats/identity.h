// SPDX-License-Identifier: MIT
// What a file is, as the host scan reports it: the kind, the version where the layout tells it,
// the flags, and the bytes behind the program that its header declares (the overlay).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace formats {

enum class Kind : uint8_t {
  kLzexe,     // compressed by LZEXE
  kPklite,    // compressed by PKLITE
  kExepack,   // packed by Microsoft EXEPACK
  kDiet,      // compressed by DIET
  kTinyprog,  // compressed by TINYPROG
  kWwpack,    // compressed by WWPACK
  kNe,        // a 16-bit Windows or OS/2 program behind its DOS stub
  kPe,        // a 32- or 64-bit Windows program behind its DOS stub
  kLe,        // a linear executable (VxD, DOS extender) behind its DOS stub
  kLx,        // a 32-bit OS/2 program behind its DOS stub
  kPlain,     // any other MZ program
  kNotMz,     // no MZ signature
};

enum Flag : uint8_t {
  kFlagExtra = 1 << 0,      // PKLITE's "extra" compression
  kFlagTruncated = 1 << 1,  // the file ends before the size its MZ header declares
};

// Every flag, in the order records list them.
inline constexpr std::array<Flag, 2> kAllFlags = {kFlagExtra, kFlagTruncated};

struct Identity {
  Kind kind = Kind::kNotMz;
  std::string version;  // empty where the file does not tell it
  uint8_t flags = 0;    // Flag bits
  uint64_t overlay = 0;
};

// The kind's name in a record: "lzexe", "pklite", ..., "plain", "not-mz".
std::string_view KindName(Kind kind);

// The flag's name in a record: "extra", "truncated".
std::string_view FlagName(Flag flag);

}  // namespace formats
