// SPDX-License-Identifier: MIT
// The DOS EXE ("MZ") header as the loader reads it from the start of a program file, and what
// follows from its fields: the size it declares, where the load image and the entry segment lie.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>

namespace formats {

static_assert(std::endian::native == std::endian::little, "file words are read in place");

#pragma pack(push, 1)
struct MzHeader {
  uint8_t signature[2];      // 00h: "MZ" (or "ZM")
  uint16_t last_page_bytes;  // 02h: bytes used in the last 512-byte page (0 = whole page)
  uint16_t pages;            // 04h: file size in 512-byte pages, the last one partly used
  uint16_t relocations;      // 06h: number of relocation entries
  uint16_t header_paras;     // 08h: header size in 16-byte paragraphs
  uint16_t min_alloc;        // 0Ah: paragraphs needed beyond the image
  uint16_t max_alloc;        // 0Ch: paragraphs wanted beyond the image
  uint16_t ss;               // 0Eh: initial SS, relative to the image start
  uint16_t sp;               // 10h: initial SP
  uint16_t checksum;         // 12h: negated sum of the file's words (not checked by DOS)
  uint16_t ip;               // 14h: initial IP
  uint16_t cs;               // 16h: initial CS, relative to the image start
  uint16_t reloc_offset;     // 18h: file offset of the relocation table
  uint16_t overlay;          // 1Ah: overlay number (0 for the main program)
  uint8_t packer_id[4];      // 1Ch: free bytes; packers put their tag here
};

// One relocation entry: the image word at segment:offset gets the load segment added.
struct MzRelocation {
  uint16_t offset;   // 00h
  uint16_t segment;  // 02h
};
#pragma pack(pop)
static_assert(sizeof(MzHeader) == 32);
static_assert(sizeof(MzRelocation) == 4);

inline constexpr uint32_t kPageSize = 512;
inline constexpr uint32_t kParagraph = 16;
inline constexpr uint32_t kRelocationBytes = sizeof(MzRelocation);
// Where the fields that DOS reads end and the packers' own begin.
inline constexpr size_t kPackerFieldsAt = offsetof(MzHeader, packer_id);

// Whether the bytes start with one of the two signatures DOS loads as an EXE program.
inline bool HasMzSignature(std::span<const uint8_t> start) {
  return start.size() >= 2 &&
         ((start[0] == 'M' && start[1] == 'Z') || (start[0] == 'Z' && start[1] == 'M'));
}

// The header at the start of the bytes; the fields that the bytes do not reach are 0.
inline MzHeader ReadMzHeader(std::span<const uint8_t> start) {
  MzHeader header{};
  std::memcpy(&header, start.data(), std::min(start.size(), sizeof header));
  return header;
}

// The file size the header declares, where the load image ends; nothing when its page fields
// declare none (no pages, or more bytes in the last page than a page holds).
inline std::optional<uint32_t> DeclaredSize(const MzHeader& h) {
  if (h.pages == 0 || h.last_page_bytes > kPageSize) return std::nullopt;
  const uint32_t whole = uint32_t{h.pages} * kPageSize;
  return h.last_page_bytes == 0 ? whole : whole - kPageSize + h.last_page_bytes;
}

// The file offset of the load image.
inline uint32_t ImageStart(const MzHeader& h) {
  return uint32_t{h.header_paras} * kParagraph;
}

// The file offset of CS:0, the segment that the program starts in.
inline uint32_t EntrySegmentStart(const MzHeader& h) {
  return ImageStart(h) + uint32_t{h.cs} * kParagraph;
}

}  // namespace formats
