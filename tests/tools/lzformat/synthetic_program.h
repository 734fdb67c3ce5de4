// SPDX-License-Identifier: MIT
// Deterministic stand-ins for real DOS programs, for tests and the benchmark.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "tools/lzformat/lz_format.h"

namespace lzformat::test {

// A program of about `image_bytes` bytes of load image that looks like compiled 16-bit code:
// functions built from common instruction patterns, far calls with relocations in several
// segments, text, word tables and zero-filled areas.
ExeFile SyntheticProgram(size_t image_bytes, uint32_t seed);

// `n` bytes from a fixed pseudo-random sequence.
std::vector<uint8_t> RandomBytes(size_t n, uint32_t seed);

}  // namespace lzformat::test
