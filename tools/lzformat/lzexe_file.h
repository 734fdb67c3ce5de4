// SPDX-License-Identifier: MIT
// Whole LZEXE-compressed programs: making one from an EXE file and undoing it.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "tools/lzformat/exe_file.h"
#include "tools/lzformat/lz_format.h"
#include "tools/lzformat/lz_parse.h"

namespace lzformat {

// The version whose signature stands at header offset 1Ch, if any.
std::optional<LzVersion> LzSignature(std::span<const uint8_t> file);

struct CompressedProgram {
  std::vector<uint8_t> file;  // header, stream, decompressor segment, then exe.trailer
  size_t stream_bytes = 0;
};

// Compresses `exe` in the 0.91 layout: the 32-byte header with "LZ91" at 1Ch, the packed image,
// then the decompressor segment (data block, stub code, relocation table at 158h). Data behind
// the image (exe.trailer) is kept behind the compressed image. Throws FormatError:
// kRelocOutsideImage, kRelocUnencodable, kTooLarge.
CompressedProgram CompressExe(const ExeFile& exe, const ParseOptions& options = kShippedParse);

struct UnpackedProgram {
  LzVersion version = LzVersion::k091;
  ExeFile exe;        // ready for WriteExe; the trailer holds the bytes behind the compressed image
  DataBlock block{};  // the decompressor's data block, as stored
  size_t stream_bytes = 0;  // bytes of the stream read, end marker included
};

// Paragraphs that the stored minalloc and maxalloc add to the original program's.
uint32_t ExtraAllocParas(const DataBlock& block);

// Undoes a 0.90 or 0.91 compression. Throws FormatError: kNotLzexe when the file carries no
// LZEXE signature, or a problem with the header, layout, stream or relocation table.
UnpackedProgram DecompressExe(std::span<const uint8_t> file);

}  // namespace lzformat
