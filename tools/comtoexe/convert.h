// SPDX-License-Identifier: MIT
// Conversion of a COM program image into an EXE file that DOS starts the same way: loaded right
// behind its PSP, with CS = DS = ES = SS = PSP, IP = 0100h and SP = FFFEh.
#pragma once

#include <cstdint>
#include <vector>

namespace comtoexe {

using Bytes = std::vector<uint8_t>;

// The largest COM image: a 64 KiB segment less the 256-byte PSP.
inline constexpr uint32_t kMaxComSize = 0xFF00;

enum class Failure {
  kNone,
  kAlreadyExe,  // begins with "MZ" or "ZM"
  kTooLarge,    // more than kMaxComSize bytes
};

struct Result {
  Failure failure = Failure::kNone;
  Bytes exe;  // valid when failure is kNone
};

Result Convert(const Bytes& com);

}  // namespace comtoexe
