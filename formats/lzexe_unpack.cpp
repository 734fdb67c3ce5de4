// SPDX-License-Identifier: MIT
#include "formats/lzexe_unpack.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "formats/format_error.h"
#include "formats/lz_stream.h"
#include "formats/lzexe_relocs.h"

namespace formats {
namespace {

// Turns an LZEXE program back into header fields, relocations, load image and trailer.
// DecompressExe settles the version first, since it selects the table offset and the relocation
// decoder, then finds the decompressor segment through the header's CS and reads the data block at
// its start. That block limits the size of the decoded image and supplies the original entry point
// and stack, while ExtraAllocParas derives from it what has to come off the stored memory
// requests. Byte counts round up to whole paragraphs, so 17 bytes take 2.
uint32_t Paragraphs(uint64_t bytes) {
  return static_cast<uint32_t>((bytes + kParagraph - 1) / kParagraph);
}

// Stops at 0 instead of wrapping: 100 less 40 gives 60, but 5 less 40 gives 0.
uint16_t RestoredAlloc(uint16_t stored, uint32_t extra) {
  return stored > extra ? static_cast<uint16_t>(stored - extra) : 0;
}

}  // namespace

uint32_t ExtraAllocParas(const LzexeDataBlock& block) {
  return uint32_t{block.gap_paras} + Paragraphs(block.stub_bytes) + kExtraAllocParas;
}

std::string_view LzVersionName(LzVersion version) {
  return version == LzVersion::k090 ? kLzexeVersion090 : kLzexeVersion091;
}

std::optional<LzVersion> LzSignature(std::span<const uint8_t> file) {
  // The size test must come first, as the view of the tag below is built from a raw pointer
  // without a bounds check.
  if (file.size() < kLzHeaderBytes || !HasMzSignature(file)) return std::nullopt;
  const std::string_view tag(reinterpret_cast<const char*>(file.data()) + kPackerFieldsAt,
                             kLzexeTag091.size());
  if (tag == kLzexeTag090) return LzVersion::k090;
  if (tag == kLzexeTag091) return LzVersion::k091;
  return std::nullopt;
}

UnpackedProgram DecompressExe(std::span<const uint8_t> file, std::optional<LzVersion> untagged) {
  std::optional<LzVersion> version = LzSignature(file);
  // A signature in the file wins over the caller's version, and a file shorter than the header is
  // refused even when a version is given.
  if (!version && file.size() >= kLzHeaderBytes) version = untagged;
  if (!version) throw FormatError(Problem::kNotLzexe, "no LZEXE signature");
  const MzHeader h = ReadHeader(file);
  const uint32_t declared = DeclaredFileSize(h);
  if (declared > file.size()) {
    throw FormatError(Problem::kFileTruncated, "file has " + std::to_string(file.size()) +
                                                   " bytes, its header gives " +
                                                   std::to_string(declared));
  }
  const uint32_t image_start = uint32_t{h.header_paras} * kParagraph;
  const uint32_t stub_start = image_start + uint32_t{h.cs} * kParagraph;
  const bool old = *version == LzVersion::k090;
  const uint32_t table_offset = old ? kLzexeRelocTable090 : kLzexeRelocTable091;
  if (image_start < kLzHeaderBytes || uint64_t{stub_start} + table_offset > declared) {
    throw FormatError(Problem::kBadLayout, "decompressor segment lies outside the file");
  }
  LzexeDataBlock block{};
  std::memcpy(&block, file.data() + stub_start, sizeof block);

  const uint32_t extra = ExtraAllocParas(block);
  // The original program fitted into the memory the compressed one asks for, less the original
  // minalloc: the load image plus the extra paragraphs.
  const uint64_t room =
      (uint64_t{block.packed_paras} + extra + Paragraphs(block.stub_bytes)) * kParagraph;
  const size_t max_image = static_cast<size_t>(std::min<uint64_t>(room, kMaxImageBytes));
  DecodedStream decoded =
      DecodeStream(file.subspan(image_start, stub_start - image_start), max_image);

  // The table's span ends at the declared size, so a table without its end throws instead of
  // reading trailer bytes as relocations.
  const std::span<const uint8_t> table =
      file.subspan(stub_start + table_offset, declared - stub_start - table_offset);
  UnpackedProgram out;
  out.version = *version;
  out.block = block;
  out.stream_bytes = decoded.stream_bytes;
  ExeFile& exe = out.exe;
  exe.relocations = old ? DecodeRelocs090(table) : DecodeRelocs091(table);
  exe.image = std::move(decoded.data);
  exe.trailer.assign(file.begin() + declared, file.end());
  MzHeader& o = exe.header;
  o.signature[0] = 'M';
  o.signature[1] = 'Z';
  o.min_alloc = RestoredAlloc(h.min_alloc, extra);
  // FFFFh is a special value, not a count: taking 40 off would turn it into a limit of FFD7h
  // paragraphs.
  o.max_alloc = h.max_alloc == kNoMaxAlloc ? kNoMaxAlloc : RestoredAlloc(h.max_alloc, extra);
  o.ss = block.ss;
  o.sp = block.sp;
  o.ip = block.ip;
  o.cs = block.cs;
  return out;
}

}  // namespace formats
