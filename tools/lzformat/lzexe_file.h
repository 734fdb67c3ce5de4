// SPDX-License-Identifier: MIT
// Making an LZEXE-compressed program from an EXE file; the format library undoes it
// (formats/lzexe_unpack.h).
#pragma once

#include <cstdint>
#include <vector>

#include "tools/lzformat/lz_format.h"
#include "tools/lzformat/lz_parse.h"

namespace lzformat {

struct CompressedProgram {
  std::vector<uint8_t> file;  // header, stream, decompressor segment, then exe.trailer
  size_t stream_bytes = 0;
};

// Compresses `exe` in the 0.91 layout: the 32-byte header with "LZ91" at 1Ch, the packed image,
// then the decompressor segment (data block, stub code, relocation table at 158h). Data behind
// the image (exe.trailer) is kept behind the compressed image. Throws FormatError:
// kRelocOutsideImage, kRelocUnencodable, kTooLarge.
CompressedProgram CompressExe(const ExeFile& exe, const ParseOptions& options = kShippedParse);

}  // namespace lzformat
