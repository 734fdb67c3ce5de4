// SPDX-License-Identifier: MIT
// The checks over a decoded LZEXE program and the header it came with.
#include "tools/lzformat/integrity.h"

#include <cstdio>

#include "phrases/unlzexe.h"
#include "tools/lzformat/lz_format.h"

namespace lzformat {
namespace {

constexpr uint16_t kNoMaxAlloc = 0xFFFF;

// Pads to four digits, so 1Ah prints as "001Ah".
std::string Hex4(uint32_t v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04Xh", static_cast<unsigned>(v));
  return buf;
}

// The first disagreement between the header `h` of a file and what it decoded to, if any.
std::string HeaderFault(const tools::ExeHeader& h, const UnpackedProgram& p) {
  const DataBlock& block = p.block;
  const uint16_t entry_ip = p.version == LzVersion::k090 ? kEntryIp090 : kEntryIp;
  if (h.relocations != 0) {
    return "header counts " + std::to_string(h.relocations) +
           " relocations, a compressed program keeps them in its table";
  }
  // The decompressor's segment begins right behind the compressed stream, so its paragraph number
  // in the load image is also the stream's size in paragraphs.
  if (h.cs != block.packed_paras) {
    return "header CS " + Hex4(h.cs) + " disagrees with the compressed size of " +
           Hex4(block.packed_paras) + " paragraphs";
  }
  if (h.ip != entry_ip) {
    return "header IP " + Hex4(h.ip) + " is not the decompressor's entry " + Hex4(entry_ip);
  }
  const uint32_t stream_room = uint32_t{h.cs} * tools::kParagraph;
  // The stream may be padded only up to the next paragraph. With CS = 10h there is room for 256
  // bytes: a stream of 241 passes, one of 240 leaves 16 spare and is a fault.
  if (stream_room - p.stream_bytes >= tools::kParagraph) {
    return "stream ends " + std::to_string(stream_room - p.stream_bytes) +
           " bytes before the decompressor";
  }
  // Header, stream and decompressor must fill the declared size exactly: 2 header paragraphs, 256
  // bytes of stream room and a 330-byte decompressor require 32 + 256 + 330 = 618.
  const uint64_t stub_end =
      uint64_t{h.header_paras} * tools::kParagraph + stream_room + block.stub_bytes;
  const uint32_t declared = DeclaredFileSize(h);
  if (stub_end != declared) {
    return "decompressor of " + std::to_string(block.stub_bytes) + " bytes ends at " +
           std::to_string(stub_end) + ", the header gives " + std::to_string(declared);
  }
  const uint32_t extra = ExtraAllocParas(block);
  if (h.min_alloc < extra) {
    return "minalloc " + Hex4(h.min_alloc) + " is below the decompressor's " + Hex4(extra) +
           " paragraphs";
  }
  if (h.max_alloc != kNoMaxAlloc && h.max_alloc < h.min_alloc) {
    return "maxalloc " + Hex4(h.max_alloc) + " is below minalloc " + Hex4(h.min_alloc);
  }
  const ExeFile& exe = p.exe;
  for (const tools::ExeRelocation& r : exe.relocations) {
    // A relocation patches a 16-bit word, so both of its bytes must lie inside: in an image of 100
    // bytes address 98 passes and 99 does not. The sum is taken in 64 bits so that it cannot wrap.
    if (uint64_t{LinearAddress(r)} + 2 > exe.image.size()) {
      return "relocation at image address " + std::to_string(LinearAddress(r)) +
             " lies outside the image of " + std::to_string(exe.image.size()) + " bytes";
    }
  }
  return {};
}

}  // namespace

// The signature is looked at first, which separates a file that is not LZEXE at all from a damaged
// one. FormatErrors thrown while decoding or checking the header become fault text instead of
// reaching the caller.
Integrity CheckIntegrity(std::span<const uint8_t> file) {
  constexpr std::string_view kDamaged = "damaged data: ";
  Integrity result;
  result.marked = LzSignature(file).has_value();
  if (!result.marked) {
    result.fault = phrases::unlzexe::kRefusal;
    return result;
  }
  try {
    // Stored before the header is checked, so the program can be filled in while `fault` is set;
    // callers must go by `fault`.
    result.program = DecompressExe(file);
    const std::string fault = HeaderFault(ReadHeader(file), result.program);
    if (!fault.empty()) result.fault = std::string(kDamaged) + fault;
  } catch (const FormatError& e) {
    result.fault = std::string(kDamaged) + e.what();
  }
  return result;
}

}  // namespace lzformat
