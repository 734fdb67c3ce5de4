// SPDX-License-Identifier: MIT
// The assembled decompressor that heads the decompressor segment of a compressed program.
#pragma once

#include <cstdint>
#include <span>

namespace lzformat {

// The data block (with the smallest usable gap in its gap field) followed by the code; at most
// kStubRelocTable bytes long.
std::span<const uint8_t> StubTemplate();

}  // namespace lzformat
