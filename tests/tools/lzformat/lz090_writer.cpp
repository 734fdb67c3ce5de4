// SPDX-License-Identifier: MIT
// 0.90 layout for decoder tests.
#include "lz090_writer.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "tools/lzformat/lz_format.h"
#include "tools/lzformat/lz_parse.h"

namespace lzformat::test {
namespace {

// Builds a 0.90-layout file in memory from an unpacked program: header, packed stream, stub
// segment with data block and relocation table, then the trailer. WriteLz090 packs the stream
// first, because CS, the gap and the stack segment are all counted from its length in paragraphs.
// The stub has to be complete before the data block and the header can record its size. PutWord
// stores words low byte first, as the layout needs.
void PutWord(std::vector<uint8_t>& out, uint16_t w) {
  out.push_back(static_cast<uint8_t>(w));
  out.push_back(static_cast<uint8_t>(w >> 8));
}

uint32_t Paragraphs(size_t bytes) {
  return static_cast<uint32_t>((bytes + 15) / 16);
}

}  // namespace

std::vector<uint8_t> WriteLz090(const ExeFile& exe) {
  std::vector<uint8_t> stream = EncodeStream(exe.image, Parse(exe.image, kShippedParse));
  const uint32_t packed = Paragraphs(stream.size());
  // Padding puts the stub on a paragraph boundary, the only place CS can point to: a stream of 33
  // bytes becomes 3 paragraphs, or 48 bytes.
  stream.resize(packed * 16u, 0);

  std::vector<std::vector<uint16_t>> groups(kRelocGroups090);
  for (const tools::ExeRelocation& r : exe.relocations) {
    const uint32_t a = LinearAddress(r);
    // The bits above the low 16 choose the group: address 12345h goes to group 1 as 2345h. An
    // address beyond the last group makes at() throw std::out_of_range.
    groups.at(a >> 16).push_back(static_cast<uint16_t>(a & 0xFFFF));
  }
  std::vector<uint8_t> stub(kRelocTable090, 0x90);
  for (const auto& g : groups) {
    // An empty group still writes its count of zero, since a group is known only by its place in
    // the table.
    PutWord(stub, static_cast<uint16_t>(g.size()));
    for (const uint16_t off : g) PutWord(stub, off);
  }
  // An image of 100 paragraphs packed into 60 needs a gap of 40. The comparison keeps the unsigned
  // subtraction from wrapping when packing gains nothing.
  const uint32_t gap =
      Paragraphs(exe.image.size()) > packed ? Paragraphs(exe.image.size()) - packed : 0;
  const uint32_t extra = gap + Paragraphs(stub.size()) + kExtraAllocParas;
  DataBlock090 block{};
  block.common = {exe.header.ip,
                  exe.header.cs,
                  exe.header.sp,
                  exe.header.ss,
                  static_cast<uint16_t>(packed),
                  static_cast<uint16_t>(gap),
                  static_cast<uint16_t>(stub.size())};
  block.checksum = 0x1234;
  std::memcpy(stub.data(), &block, sizeof block);

  tools::ExeHeader h{};
  h.signature[0] = 'M';
  h.signature[1] = 'Z';
  const size_t size = 0x20 + stream.size() + stub.size();
  h.pages = static_cast<uint16_t>((size + 511) / 512);
  h.last_page_bytes = static_cast<uint16_t>(size % 512);
  h.header_paras = 2;
  h.min_alloc = static_cast<uint16_t>(exe.header.min_alloc + extra);
  h.max_alloc =
      exe.header.max_alloc == 0xFFFF ? 0xFFFF : static_cast<uint16_t>(exe.header.max_alloc + extra);
  h.cs = static_cast<uint16_t>(packed);
  h.ip = kEntryIp090;
  h.ss = static_cast<uint16_t>(packed + gap + Paragraphs(stub.size()));
  h.sp = 0x200;
  h.reloc_offset = 0x1C;
  std::memcpy(h.packer_id, kSignature090, 4);

  // The trailer lies outside `size`, so the page fields of the header end at the stub and a reader
  // can tell where the trailer starts.
  std::vector<uint8_t> file(size + exe.trailer.size());
  std::memcpy(file.data(), &h, sizeof h);
  auto rest = std::copy(stream.begin(), stream.end(), file.begin() + sizeof h);
  rest = std::copy(stub.begin(), stub.end(), rest);
  std::copy(exe.trailer.begin(), exe.trailer.end(), rest);
  return file;
}

}  // namespace lzformat::test
