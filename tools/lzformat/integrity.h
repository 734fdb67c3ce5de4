// SPDX-License-Identifier: MIT
// Whether a file is a whole, self-consistent LZEXE program: its stream decodes exactly to its
// end, its relocations fall inside the image, and its header agrees with its data block.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "tools/lzformat/lzexe_file.h"

namespace lzformat {

struct Integrity {
  std::string fault;        // empty when the file is sound; otherwise what is wrong, in English:
                            // "not LZEXE file", or "damaged data: " and the damage
  bool marked = false;      // the file carries an LZEXE signature, so that a fault is damage
  UnpackedProgram program;  // what the file decodes to, when it is sound
};

Integrity CheckIntegrity(std::span<const uint8_t> file);

}  // namespace lzformat
