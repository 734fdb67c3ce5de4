// SPDX-License-Identifier: MIT
// Test-only writer of the LZEXE 0.90 layout, so that the 0.90 decoder has inputs to read.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/lzformat/lz_format.h"

namespace lzformat::test {

// `exe` compressed in the 0.90 layout: "LZ09" at 1Ch, the 18-byte data block at CS:0, the
// relocation table as sixteen groups at CS:019Dh. The code area holds no decompressor; the file
// is for decoding only.
std::vector<uint8_t> WriteLz090(const ExeFile& exe);

}  // namespace lzformat::test
