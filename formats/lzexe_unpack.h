// SPDX-License-Identifier: MIT
// Undoing an LZEXE 0.90 or 0.91 compression, in memory: from the compressed program's bytes to
// the original program's header fields, relocations, load image and the data behind it.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "formats/exe_file.h"
#include "formats/lzexe.h"

namespace formats {

enum class LzVersion { k090, k091 };

// The compressed program's header: the fixed fields and the tag.
inline constexpr uint32_t kLzHeaderBytes = kLzexeHeaderParas * kParagraph;
// Stored minalloc and maxalloc exceed the original by gap + decompressor paragraphs + this.
inline constexpr uint16_t kExtraAllocParas = 9;
// The largest load image an 8086 program can have.
inline constexpr uint32_t kMaxImageBytes = 0x100000;
// maxalloc "all memory", kept as it is by the compression.
inline constexpr uint16_t kNoMaxAlloc = 0xFFFF;

// The version's name: "0.90" or "0.91".
std::string_view LzVersionName(LzVersion version);

// The version whose signature stands at header offset 1Ch, if any.
std::optional<LzVersion> LzSignature(std::span<const uint8_t> file);

struct UnpackedProgram {
  LzVersion version = LzVersion::k091;
  ExeFile exe;  // ready for WriteExe; the trailer holds the bytes behind the compressed image
  LzexeDataBlock block{};   // the decompressor's data block, as stored
  size_t stream_bytes = 0;  // bytes of the stream read, end marker included
};

// Paragraphs that the stored minalloc and maxalloc add to the original program's.
uint32_t ExtraAllocParas(const LzexeDataBlock& block);

// Undoes a 0.90 or 0.91 compression, in the layout of the version that the signature names. A file
// without LZEXE's signature (one that a self-extractor wrote over) is taken in the layout of
// `untagged` when one is given. Throws FormatError: kNotLzexe when the file carries no LZEXE
// signature and `untagged` is none, or a problem with the header, layout, stream or relocation
// table.
UnpackedProgram DecompressExe(std::span<const uint8_t> file,
                              std::optional<LzVersion> untagged = std::nullopt);

}  // namespace formats
