// SPDX-License-Identifier: MIT
// LZEXE program layout.
//
// Memory while the decompressor runs, in paragraphs from the load segment (P = packed stream,
// G = gap, S = decompressor segment):
//   0 .. P          packed stream as loaded; later the unpacked program grows from 0
//   G .. G+P+S      the stream and the decompressor, moved up
//   G+P+S ..        the decompressor's stack
// The stored minalloc adds G + S + kExtraAllocParas to the original, which covers the moved
// copy and the stack; G is at least what keeps the writes behind the reads and what keeps the
// unpacked program below the moved decompressor.
#include "tools/lzformat/lzexe_file.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>

#include "formats/lzexe_relocs.h"
#include "tools/lzformat/stub_image.h"

namespace lzformat {
namespace {

constexpr uint32_t kMaxStubBytes = 0xFFF0;  // the decompressor segment is copied in one go
constexpr uint32_t kMaxSp = 0xFFFE;

uint32_t Paragraphs(uint64_t bytes) {
  return static_cast<uint32_t>((bytes + tools::kParagraph - 1) / tools::kParagraph);
}

[[noreturn]] void TooLarge(const std::string& what) {
  throw FormatError(Problem::kTooLarge, what);
}

std::vector<uint32_t> SortedAddresses(const ExeFile& exe) {
  std::vector<uint32_t> addresses;
  addresses.reserve(exe.relocations.size());
  for (const tools::ExeRelocation& r : exe.relocations) {
    const uint32_t a = LinearAddress(r);
    if (uint64_t{a} + 2 > exe.image.size()) {
      throw FormatError(Problem::kRelocOutsideImage,
                        "relocation at image address " + std::to_string(a) +
                            " lies outside the image of " + std::to_string(exe.image.size()) +
                            " bytes");
    }
    addresses.push_back(a);
  }
  std::sort(addresses.begin(), addresses.end());
  return addresses;
}

uint16_t Field(uint32_t value, const char* what) {
  if (value > std::numeric_limits<uint16_t>::max()) TooLarge(std::string(what) + " exceeds FFFFh");
  return static_cast<uint16_t>(value);
}

// The decompressor, its data block still the template's, with the relocation table behind it.
std::vector<uint8_t> StubWithTable(const std::vector<uint8_t>& table, DataBlock& templ) {
  const std::span<const uint8_t> stub_code = StubTemplate();
  std::memcpy(&templ, stub_code.data(), sizeof templ);
  std::vector<uint8_t> stub(stub_code.begin(), stub_code.end());
  stub.resize(kRelocTable091, 0);
  stub.insert(stub.end(), table.begin(), table.end());
  if (stub.size() > kMaxStubBytes) TooLarge("relocation table too large");
  return stub;
}

// Where the parts of the compressed program lie, in paragraphs, and its size in bytes.
struct Layout {
  uint32_t packed;      // the compressed stream
  uint32_t stub_paras;  // the decompressor with its table
  uint32_t gap;         // room between them in memory, for decompressing in place
  uint32_t extra;       // paragraphs the program needs beyond the original's
  uint32_t size;
};

Layout LayoutFor(const ExeFile& exe, size_t stream_bytes, size_t stub_bytes, size_t margin,
                 const DataBlock& templ) {
  Layout l{};
  l.packed = Paragraphs(stream_bytes);
  l.stub_paras = Paragraphs(stub_bytes);
  const uint32_t image_paras = Paragraphs(exe.image.size());
  l.gap = std::max({uint32_t{templ.gap_paras}, Paragraphs(margin),
                    image_paras > l.packed ? image_paras - l.packed : 0u});
  l.extra = l.gap + l.stub_paras + kExtraAllocParas;
  l.size = kLzHeaderBytes + l.packed * tools::kParagraph + static_cast<uint32_t>(stub_bytes);
  return l;
}

// The data block the decompressor reads: the original entry and stack, and the layout.
DataBlock BlockFor(const tools::ExeHeader& orig, const Layout& l, size_t stub_bytes) {
  DataBlock block{};
  block.ip = orig.ip;
  block.cs = orig.cs;
  block.sp = orig.sp;
  block.ss = orig.ss;
  block.packed_paras = Field(l.packed, "compressed size");
  block.gap_paras = Field(l.gap, "gap");
  block.stub_bytes = static_cast<uint16_t>(stub_bytes);
  return block;
}

// The compressed program's header: no relocations, entry in the decompressor, the memory the
// original asked for and what the decompressor adds.
tools::ExeHeader HeaderFor(const tools::ExeHeader& orig, const Layout& l) {
  tools::ExeHeader h{};
  h.signature[0] = 'M';
  h.signature[1] = 'Z';
  h.pages = Field((l.size + tools::kPageSize - 1) / tools::kPageSize, "file size");
  h.last_page_bytes = static_cast<uint16_t>(l.size % tools::kPageSize);
  h.relocations = 0;
  h.header_paras = kLzHeaderBytes / tools::kParagraph;
  h.min_alloc = Field(orig.min_alloc + l.extra, "minalloc");
  h.max_alloc =
      orig.max_alloc == kNoMaxAlloc
          ? kNoMaxAlloc
          : static_cast<uint16_t>(std::min<uint32_t>(orig.max_alloc + l.extra, kNoMaxAlloc));
  h.ss = Field(l.packed + l.gap + l.stub_paras, "stack segment");
  h.sp = static_cast<uint16_t>(
      std::min<uint32_t>((l.stub_paras + kExtraAllocParas) * tools::kParagraph, kMaxSp));
  h.ip = kEntryIp;
  h.cs = Field(l.packed, "compressed size");
  h.reloc_offset = formats::kPackerFieldsAt;
  std::memcpy(h.packer_id, kSignature091, 4);
  return h;
}

}  // namespace

CompressedProgram CompressExe(const ExeFile& exe, const ParseOptions& options) {
  if (exe.image.size() > kMaxImageBytes) TooLarge("load image over 1 MiB");
  const std::vector<uint8_t> table = EncodeRelocs091(SortedAddresses(exe));

  CompressedProgram out;
  const std::vector<Token> tokens = Parse(exe.image, options);
  std::vector<uint8_t> stream = EncodeStream(exe.image, tokens);
  const DecodedStream check = DecodeStream(stream, exe.image.size());
  if (check.data != exe.image) throw std::logic_error("bit stream does not reproduce the image");
  out.stream_bytes = stream.size();

  DataBlock templ{};
  std::vector<uint8_t> stub = StubWithTable(table, templ);
  const Layout layout = LayoutFor(exe, stream.size(), stub.size(), check.in_place_margin, templ);
  const DataBlock block = BlockFor(exe.header, layout, stub.size());
  std::memcpy(stub.data(), &block, sizeof block);
  const tools::ExeHeader h = HeaderFor(exe.header, layout);

  std::vector<uint8_t>& file = out.file;
  file.resize(sizeof h);
  std::memcpy(file.data(), &h, sizeof h);
  stream.resize(size_t{layout.packed} * tools::kParagraph, 0);
  file.insert(file.end(), stream.begin(), stream.end());
  file.insert(file.end(), stub.begin(), stub.end());
  file.insert(file.end(), exe.trailer.begin(), exe.trailer.end());
  return out;
}

}  // namespace lzformat
