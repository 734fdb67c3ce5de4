// SPDX-License-Identifier: MIT
// The DOS EXE ("MZ") file header, as the loader reads it from the start of the file.
#pragma once

#include <cstdint>

namespace tools {

#pragma pack(push, 1)
struct ExeHeader {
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
  uint8_t packer_id[4];      // 1Ch: free bytes; compressors put their signature here
};
#pragma pack(pop)
static_assert(sizeof(ExeHeader) == 32);

// One relocation entry: the image word at segment:offset gets the load segment added.
#pragma pack(push, 1)
struct ExeRelocation {
  uint16_t offset;   // 00h
  uint16_t segment;  // 02h
};
#pragma pack(pop)
static_assert(sizeof(ExeRelocation) == 4);

// Whether the header starts with one of the two signatures DOS loads as an EXE program.
inline bool HasExeSignature(const ExeHeader& h) {
  return (h.signature[0] == 'M' && h.signature[1] == 'Z') ||
         (h.signature[0] == 'Z' && h.signature[1] == 'M');
}

inline constexpr uint32_t kPageSize = 512;
inline constexpr uint32_t kParagraph = 16;

// The most pages an MZ header can declare (its page count is a word): just under 32 MiB.
inline constexpr uint64_t kMaxDeclaredPages = 0xFFFF;
// The largest file the tools take for a DOS program: the most an MZ header can declare, and as
// much again for data behind the load image (overlays), 67,107,840 bytes. No DOS program is
// larger; a larger file is refused by its size before it is read.
inline constexpr uint64_t kMaxProgramFileBytes = 2 * kMaxDeclaredPages * kPageSize;

}  // namespace tools
