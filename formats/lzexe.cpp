// SPDX-License-Identifier: MIT
#include "formats/lzexe.h"

#include <cstring>

namespace formats {

namespace {

constexpr size_t kEntryCodeShift091e = 1;  // 0.91e's entry code lies one byte behind the entry

// What the decompressor segment shows.
struct SegmentMarks {
  bool layout = false;       // the header and the data block fit together as LZEXE makes them
  bool code_behind = false;  // the entry code one byte behind the entry point (0.91e)
};

// The header LZEXE writes: two paragraphs, no relocations, the entry where a version has it.
bool HasLzexeHeader(const MzHeader& h) {
  return h.header_paras == kLzexeHeaderParas && h.relocations == 0 &&
         (h.ip == kLzexeEntryIp091 || h.ip == kLzexeEntryIp090);
}

// The data block describes this file: the packed stream ends where the decompressor segment
// begins, and the segment, its relocation table included, ends the declared image.
bool BlockFitsHeader(const LzexeDataBlock& block, const MzHeader& h) {
  const std::optional<uint32_t> declared = DeclaredSize(h);
  const uint16_t table = h.ip == kLzexeEntryIp091 ? kLzexeRelocTable091 : kLzexeRelocTable090;
  return declared && block.packed_paras == h.cs && block.stub_bytes >= table &&
         uint64_t{EntrySegmentStart(h)} + block.stub_bytes == *declared;
}

SegmentMarks ReadSegment(const ProgramStart& program) {
  const MzHeader& h = program.header;
  if (!HasLzexeHeader(h)) return {};
  const size_t wanted = h.ip + kEntryCodeShift091e + kLzexeEntryCode.size();
  const std::span<const uint8_t> segment = program.file.Read(EntrySegmentStart(h), wanted);
  SegmentMarks marks;
  marks.code_behind = HasMarkAt(segment, h.ip + kEntryCodeShift091e, kLzexeEntryCode);
  if (HasMarkAt(segment, h.ip, kLzexeEntryCode) || marks.code_behind) marks.layout = true;
  if (segment.size() >= sizeof(LzexeDataBlock)) {
    LzexeDataBlock block{};
    std::memcpy(&block, segment.data(), sizeof block);
    if (BlockFitsHeader(block, h)) marks.layout = true;
  }
  return marks;
}

}  // namespace

std::optional<Finding> FindLzexe(const ProgramStart& program) {
  const SegmentMarks marks = ReadSegment(program);
  const Evidence evidence = marks.layout ? Evidence::kLayout : Evidence::kTag;
  if (HasMarkAt(program.start, kPackerFieldsAt, kLzexeTag090)) {
    return Finding{Kind::kLzexe, evidence, std::string(kLzexeVersion090)};
  }
  if (HasMarkAt(program.start, kPackerFieldsAt, kLzexeTag091)) {
    return Finding{Kind::kLzexe, evidence,
                   std::string(marks.code_behind ? kLzexeVersion091e : kLzexeVersion091)};
  }
  if (marks.layout) return Finding{Kind::kLzexe, Evidence::kLayout, {}};
  return std::nullopt;
}

}  // namespace formats
